#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <type_traits>

// The state of a menu command as its receiver sees it.
struct DocCommandState {
    bool enabled = true;
    bool checked = false; // a tick, or the chosen entry of a radio group
    bool radio = false;   // checked shows as a radio entry
};

// The commands one receiver (the document, the main window, a view) answers,
// as a table: one row per command id or id range, with the rule that gives
// its menu state and the handler that runs it. A receiver keeps its rows in
// one file of their own, in menu order, so that what a command does and when
// it is enabled read side by side.
//
// The rows are plain functions; a captureless lambda written inside a member
// function of the receiver (usually the static function that returns its
// table) reaches the receiver's private members:
//
//     const CommandHandlers<CPtsView>& CPtsView::Commands()
//     {
//         static constexpr CommandRow<CPtsView> rows[] = {
//             {CmdId::EditCopy, CmdId::EditCopy,
//              [](const CPtsView& v, unsigned, DocCommandState& s) { s.enabled = v.HasSelection(); },
//              [](CPtsView& v, unsigned) { v.CopySelection(); }},
//         };
//         static constexpr CommandHandlers<CPtsView> table(rows);
//         return table;
//     }
template <class Owner>
struct CommandRow {
    // The ids the row answers, first to last (one id: first == last).
    unsigned first = 0;
    unsigned last = 0;
    // Sets the menu state; null leaves it enabled and unchecked.
    void (*update)(const Owner& owner, unsigned id, DocCommandState& state) = nullptr;
    // Runs the command; null for a row that only gives a state.
    void (*run)(Owner& owner, unsigned id) = nullptr;
    // The help context of the command where it has one of its own; 0 for none.
    unsigned helpContext = 0;
    // Instead of run, for a command whose receiver may leave it unanswered
    // (help without a help window, a recent-file entry without a file): runs
    // it and tells whether it was answered.
    bool (*answer)(Owner& owner, unsigned id) = nullptr;
    // False for ids the row runs but gives no menu state for (ids without a
    // menu entry): Update leaves them unanswered.
    bool hasState = true;
    // Run runs the handler whatever the rule says: the rule only marks the
    // menu entry, and the handler itself copes with any state (a status pane
    // or a gesture may ask for a command the menu shows disabled).
    bool runsAlways = false;
    // Whether the receiver answers the command at all in its present state;
    // null: it always does. While it does not, the row counts as missing, so
    // that the next receiver of the routing is asked.
    bool (*answersNow)(const Owner& owner, unsigned id) = nullptr;

    constexpr bool Answers(unsigned id) const { return id >= first && id <= last; }

    // Rules made of the receiver's member functions (handlers: RunMember
    // below), so that a row names what it tests and what it calls:
    //
    //     using Row = CommandRow<CPtsView>;
    //     {CmdId::EditCopy, CmdId::EditCopy, Row::EnabledWhen<&CPtsView::HasSelectedRows>,
    //      RunMember<&CPtsView::CopySelection>},
    //
    // (written inside a member function of the receiver, the row may name
    // its private members).
    template <bool (Owner::*Rule)() const>
    static void EnabledWhen(const Owner& owner, unsigned, DocCommandState& state)
    {
        state.enabled = (owner.*Rule)();
    }
    // A command the receiver answers in every state, and one it answers but
    // keeps disabled (its handler is still to come).
    static void AlwaysEnabled(const Owner&, unsigned, DocCommandState& state) { state.enabled = true; }
    static void Disabled(const Owner&, unsigned, DocCommandState& state) { state.enabled = false; }
};

template <class Owner>
class CommandHandlers {
public:
    template <std::size_t N>
    constexpr explicit CommandHandlers(const CommandRow<Owner> (&rows)[N]) : m_rows(rows, N)
    {
    }

    std::span<const CommandRow<Owner>> Rows() const { return m_rows; }

    // The first row that answers the id; null when none does.
    const CommandRow<Owner>* Find(unsigned id) const
    {
        for (const CommandRow<Owner>& row : m_rows) {
            if (row.Answers(id))
                return &row;
        }
        return nullptr;
    }

    // The first row that answers the id in the owner's present state (see
    // CommandRow::answersNow); null when none does.
    const CommandRow<Owner>* FindAnswering(const Owner& owner, unsigned id) const
    {
        for (const CommandRow<Owner>& row : m_rows) {
            if (row.Answers(id) && (row.answersNow == nullptr || row.answersNow(owner, id)))
                return &row;
        }
        return nullptr;
    }

    // The menu state of the command; false when the table has no row for it.
    bool Update(const Owner& owner, unsigned id, DocCommandState& state) const
    {
        const CommandRow<Owner>* row = FindAnswering(owner, id);
        if (row == nullptr || !row->hasState)
            return false;
        if (row->update != nullptr)
            row->update(owner, id, state);
        return true;
    }

    // Runs the command if its rule enables it (or the row runs always);
    // false when the table has no row for it or its answer handler leaves it
    // unanswered (a disabled command is still answered: true).
    bool Run(Owner& owner, unsigned id) const
    {
        const CommandRow<Owner>* row = FindAnswering(owner, id);
        if (row == nullptr)
            return false;
        DocCommandState state;
        if (row->update != nullptr && !row->runsAlways)
            row->update(owner, id, state);
        if (!state.enabled)
            return true;
        if (row->answer != nullptr)
            return row->answer(owner, id);
        if (row->run != nullptr)
            row->run(owner, id);
        return true;
    }

    // Runs the command whatever its rule says; false when the table has no
    // row for it, the row has no handler, or its answer handler leaves it
    // unanswered.
    bool RunUnchecked(Owner& owner, unsigned id) const
    {
        const CommandRow<Owner>* row = FindAnswering(owner, id);
        if (row == nullptr)
            return false;
        if (row->answer != nullptr)
            return row->answer(owner, id);
        if (row->run == nullptr)
            return false;
        row->run(owner, id);
        return true;
    }

private:
    std::span<const CommandRow<Owner>> m_rows;
};

// A run handler for a row that calls a member function of the receiver,
// handing it the command id when it takes one; what it returns is dropped:
//
//     {CmdId::FileOpen, CmdId::FileOpen, nullptr, RunMember<&CAppDoc::OnFileOpen>},
//
// Named inside a member function of the receiver, it reaches private ones.
template <class Member>
struct CommandMemberOwner;

template <class Result, class Owner, class... Args>
struct CommandMemberOwner<Result (Owner::*)(Args...)> {
    using type = Owner;
};

template <auto Member>
void RunMember(typename CommandMemberOwner<decltype(Member)>::type& owner, unsigned id)
{
    if constexpr (std::is_invocable_v<decltype(Member), decltype(owner), unsigned>)
        std::invoke(Member, owner, id);
    else
        std::invoke(Member, owner);
}
