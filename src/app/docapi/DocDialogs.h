#pragma once

// The way from the document to the dialogs of its features. Each feature
// declares the dialogs it asks for as a small interface of its own in
// app/docapi (IItemDialogs, IToolDialogs, IMapDialogs, ...) whose own answers
// are those of a program without the dialog (Cancel, nothing shown); the
// shell provides the windowed ones, tests their stand-ins. A feature's next
// dialog is a function of its interface; a new feature's dialogs are a new
// interface and one Provide call: nothing here changes for either.

#include <type_traits>
#include <utility>
#include <vector>

class DocDialogs {
public:
    DocDialogs() = default;
    DocDialogs(const DocDialogs&) = delete;
    DocDialogs& operator=(const DocDialogs&) = delete;

    // Hands over the dialogs of one feature, named by its interface
    // (Provide<IItemDialogs>(&dialogs)); null takes them back. They must
    // outlive their use here.
    template <class Dialogs>
    void Provide(std::type_identity_t<Dialogs>* dialogs)
    {
        for (auto& [key, provided] : m_provided) {
            if (key == &Key<Dialogs>) {
                provided = dialogs;
                return;
            }
        }
        m_provided.emplace_back(&Key<Dialogs>, dialogs);
    }

    // The dialogs provided for the feature; without them its interface's own
    // answers (no dialog).
    template <class Dialogs>
    Dialogs& Get() const
    {
        static_assert(std::is_default_constructible_v<Dialogs>,
                      "a feature's dialog interface answers for itself when no dialog is provided");
        for (const auto& [key, provided] : m_provided) {
            if (key == &Key<Dialogs> && provided != nullptr)
                return *static_cast<Dialogs*>(provided);
        }
        static Dialogs none;
        return none;
    }

private:
    // One address per interface.
    template <class Dialogs>
    static constexpr char Key = 0;

    std::vector<std::pair<const void*, void*>> m_provided;
};
