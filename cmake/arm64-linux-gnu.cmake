# Cross-compiling for 64-bit Arm Linux with Debian's g++-aarch64-linux-gnu against the arm64
# libraries that multiarch installs beside the host's (qt6-base-dev:arm64 and so on); Qt's tools
# (moc, rcc) stay the host's. The programs run under Debian's qemu-user, whose -L / finds the
# arm64 loader and libraries in their multiarch places.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
