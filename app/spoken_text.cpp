/*
 * Builds the sentences spoken about the map from the numbers passed in, keeping no state.
 * MapDescription joins map, sources and slot into one text, while the other functions each word a
 * single event.
 */
#include "app/spoken_text.h"

#include "render/render.h"

#include <QStringList>

namespace {

// Any mode but ThresholdMap is named a grey map, even 0, so MapDescription tests for 0 before
// calling this.
QString MapName(int32_t mode)
{
    return mode == ThresholdMap ? QStringLiteral("Threshold map") : QStringLiteral("Grey map");
}

} // namespace

QString MapDescription(int32_t mode, bool cleared, QSize size, const SourceTable &x,
    const SourceTable &y, int32_t selectedSource)
{
    // With mode 0, cleared has no effect. A cleared GreyMap at 482 by 378 gives "Grey map cleared
    // by a resize, 482 by 378 pixels, origin top left".
    QString map = mode == 0 ? QStringLiteral("No map drawn yet")
        : cleared           ? MapName(mode) + " cleared by a resize"
                            : MapName(mode) + " drawn";
    map +=
        QStringLiteral(", %1 by %2 pixels, origin top left").arg(size.width()).arg(size.height());
    QStringList sources;
    // Sources count from 1; entry 0 of the tables is not read.
    for (int k = 1; k <= FieldSources; ++k)
        sources.append(QStringLiteral("%1 at %2, %3").arg(k).arg(x[k]).arg(y[k]));
    const QString slot = selectedSource == 0 ? QStringLiteral("no slot chosen")
                                             : QStringLiteral("slot %1 chosen").arg(selectedSource);
    return QStringLiteral("%1; source %2; %3.").arg(map, sources.join(QStringLiteral("; ")), slot);
}

QString SlotChosenMessage(int32_t selectedSource)
{
    QString message = QStringLiteral("Slot %1 chosen").arg(selectedSource);
    // The higher limit is tested first, since a slot above SourceSlots would otherwise get the
    // milder wording meant for slots above FieldSources.
    if (selectedSource > SourceSlots)
        message += QStringLiteral(", which moves nothing");
    else if (selectedSource > FieldSources)
        message += QStringLiteral(", not a source of the map");
    return message;
}

QString SourceMovedMessage(int slot, int32_t x, int32_t y)
{
    return QStringLiteral("Source %1 moved to %2, %3").arg(slot).arg(x).arg(y);
}

// Does not check the slot: any number but 0 is said to move nothing, so the caller must already
// know that it does.
QString NothingMovedMessage(int32_t selectedSource)
{
    const QString choice = selectedSource == 0
        ? QStringLiteral("No slot chosen")
        : QStringLiteral("Slot %1 moves nothing").arg(selectedSource);
    return choice + QStringLiteral("; choose 1 to %1").arg(SourceSlots);
}

QString MapDrawnMessage(int32_t mode)
{
    return MapName(mode) + " drawn";
}
