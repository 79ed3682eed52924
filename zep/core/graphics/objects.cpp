#include "zep/core/graphics/objects.h"

#include <algorithm>

namespace zep::core {

void GraphicObject::addDataLine(std::string line)
{
    if (std::find(dataLines.begin(), dataLines.end(), line) == dataLines.end())
        dataLines.push_back(std::move(line));
}

bool ObjectTable::identifiedByAnchor(std::string_view kind)
{
    return kind == kKindWeb || kind == kKindMail || kind == kKindShell || kind == kKindImage;
}

int ObjectTable::find(std::string_view kind, uint8_t anchorRow, uint8_t anchorCol) const
{
    if (!identifiedByAnchor(kind))
        return findKind(kind);
    for (int i = 0; i < created_; ++i) {
        const GraphicObject& o = slots_[std::size_t(i)];
        if (o.kind == kind && o.anchorRow == anchorRow && o.anchorCol == anchorCol)
            return i;
    }
    return -1;
}

int ObjectTable::findKind(std::string_view kind) const
{
    for (int i = 0; i < created_; ++i)
        if (slots_[std::size_t(i)].kind == kind)
            return i;
    return -1;
}

int ObjectTable::takeSlot(std::string_view kind, uint8_t anchorRow, uint8_t anchorCol)
{
    int found = find(kind, anchorRow, anchorCol);
    if (found >= 0)
        return found;
    if (next_ >= kObjectSlots)
        return -1;
    int slot = next_++;
    created_ = std::max(created_, next_);
    GraphicObject& o = slots_[std::size_t(slot)];
    o.kind = std::string(kind);
    o.anchorRow = anchorRow;
    o.anchorCol = anchorCol;
    return slot;
}

void ObjectTable::reset()
{
    for (int i = 0; i < created_; ++i) {
        GraphicObject& o = slots_[std::size_t(i)];
        o.visible = false;
        o.pictureFile.clear();
        o.target.clear();
        o.kind.clear();
        o.dataLines.clear();
        o.anchorRow = o.anchorCol = 0;
        o.hint = std::string(kHintText);
        o.hintsOn = false;
    }
    next_ = 0;
}

void ObjectTable::show(int slot)
{
    GraphicObject& o = slots_[std::size_t(slot)];
    o.hintsOn = true;
    o.visible = true;
    ++o.fills;
}

void ObjectTable::hide(int slot) { slots_[std::size_t(slot)].visible = false; }

} // namespace zep::core
