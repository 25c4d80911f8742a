// Leaks on purpose: the sanitizer build's test of it shows that the leak suppressions, which
// name leaks of the system's libraries, leave a leak of ours reported.
#include <string>

namespace {

void PlantLeak()
{
    auto *leaked = new std::string(100, 'x');
    leaked->push_back('y');
}

} // namespace

int main()
{
    PlantLeak();
    return 0;
}
