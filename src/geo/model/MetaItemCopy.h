#pragma once

#include "geo/model/MetaItem.h"

// The owning counterpart of MetaItem: a private deep copy of one project
// element, kept by undo commands and the clipboard. It stays valid whatever
// happens to the project; for a segment the parent still names the track in
// the project the segment was copied from.
class MetaItemCopy {
public:
    MetaItemCopy() = default;
    explicit MetaItemCopy(const MetaItem& item);
    MetaItemCopy(const MetaItemCopy& other);
    MetaItemCopy& operator=(const MetaItemCopy& other);
    virtual ~MetaItemCopy();

    // Replaces the held element by a deep copy of the referred one. The copy is
    // made before the old element goes, so copying from the held element is safe.
    void Assign(const MetaItem& item);
    void CopyFrom(const MetaItemCopy& other);

    // Replaces the held element by a new empty element of the item's kind;
    // holds nothing for MetaItemKind::None.
    void CreateEmpty(const MetaItem& kindOf);

    // Takes ownership of the referred element itself, without copying.
    void Attach(const MetaItem& item);

    // Hands the held reference (and the ownership of its element) to the
    // caller; holds nothing afterwards.
    void Detach(MetaItem& item);

    // Deletes the held element and holds nothing.
    void Release();

    // The held reference, usable like a reference to a live element.
    const MetaItem& Get() const { return m_item; }

private:
    MetaItem m_item;
};
