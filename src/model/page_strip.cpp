/*
 * Keeps the page strip's position and slot states and computes its grid. Slots are filled by
 * describe and matched to a list row through their recorded rowIndex, which describe itself does
 * not set.
 */
#include "model/page_strip.h"

#include "model/thumbnail_list.h"

#include <algorithm>

namespace glintra {

bool PageStrip::setPosition(int page)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const int clamped = std::clamp(page, minimum, std::max(minimum, maximum));
    if (clamped == position)
        return false;
    position = clamped;
    return true;
}

void PageStrip::reset()
{
    // Range and position are left alone; only slots, mode, caption and the rolled-up state start
    // over.
    for (StripCell &slot : cells)
        slot = StripCell{};
    mode = PageChangeMode::NotLoaded;
    caption.clear();
    rolledUp = false;
}

void PageStrip::describe(StripCell &slot, const ThumbnailRow &row)
{
    slot.visible = true;
    slot.title = row.subItems.value(0);
    slot.hint = row.caption + QStringLiteral(".   ") + row.subItems.value(0) + QStringLiteral("   ") + row.subItems.value(1);
}

void PageStrip::markRow(int rowIndex)
{
    bool any = false;
    for (StripCell &slot : cells) {
        slot.highlighted = slot.rowIndex == rowIndex;
        any = any || slot.highlighted;
    }
    if (!any)
        cells[0].highlighted = true;
}

std::array<QRect, kStripSlots> LayoutPageStrip(QSize gridArea)
{
    const int cw = gridArea.width(), ch = gridArea.height();
    // Both sizes are truncated, and the last column and row take the remainder: a width of 503
    // gives four columns of 100 and one of 103.
    const int w = int(cw * 0.2), h = ch / 3;
    std::array<QRect, kStripSlots> rects;
    for (int k = 0; k < kStripSlots; ++k) {
        const int column = k % kStripColumns, row = k / kStripColumns;
        const int left = column == 0 ? 0 : column * w + 1;
        const int top = row == 0 ? 0 : row * h + 1;
        const int width = column == kStripColumns - 1 ? cw - 4 * w : w;
        const int height = row == 2 ? ch - 2 * h : h;
        rects[size_t(k)] = QRect(left, top, width, height);
    }
    return rects;
}

} // namespace glintra
