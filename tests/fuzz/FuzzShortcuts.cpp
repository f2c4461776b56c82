// The shortcut blob reader on any bytes: a blob it accepts holds the entries
// its count promises, in table order, and writes back to a blob that loads the
// same table; a blob it refuses leaves the table empty.
#include "FuzzTarget.h"

#include "app/commands/ShortcutTable.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> blob(data, data + size);
    ShortcutTable table;
    table.Add(0, 'A', 1); // a table that had entries before
    if (!table.Load(blob)) {
        KV_FUZZ_CHECK(table.IsEmpty());
        return 0;
    }
    for (std::size_t i = 1; i < table.GetCount(); ++i)
        KV_FUZZ_CHECK(!(table.GetAt(i).text < table.GetAt(i - 1).text));
    // Each lookup walks the table: a few entries keep the check linear.
    for (std::size_t i = 0; i < table.GetCount() && i < 64; ++i) {
        const Shortcut& entry = table.GetAt(i);
        std::wstring text;
        ShortcutTable::FormatEntry(entry, text);
        KV_FUZZ_CHECK(table.FindByKey(entry.flags, entry.key, entry.command, false) != nullptr);
        KV_FUZZ_CHECK(table.FindByCommand(entry.command) != nullptr);
        std::wstring commandText;
        (void)table.GetCommandText(entry.command, commandText);
    }

    std::vector<std::uint8_t> written;
    KV_FUZZ_CHECK(table.Save(written));
    KV_FUZZ_CHECK(written.size() == 8 + 5 * table.GetCount());
    ShortcutTable again;
    KV_FUZZ_CHECK(again.Load(written));
    KV_FUZZ_CHECK(again.GetCount() == table.GetCount());
    for (std::size_t i = 0; i < table.GetCount(); ++i) {
        const Shortcut& a = table.GetAt(i);
        const Shortcut& b = again.GetAt(i);
        KV_FUZZ_CHECK(a.flags == b.flags && a.key == b.key && a.command == b.command && a.text == b.text);
    }
    return 0;
}
