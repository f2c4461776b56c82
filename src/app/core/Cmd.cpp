/*
 * Stores a command's name, undo mode and state. The base Do and Undo fail without touching the
 * state, so a concrete command has to override both.
 */
#include "app/core/Cmd.h"

Cmd::Cmd(const std::wstring& name, int undoMode) : m_undoMode(undoMode), m_name(name) {}

Cmd::~Cmd() = default;

bool Cmd::Do()
{
    return false;
}

bool Cmd::Undo()
{
    return false;
}

int Cmd::GetUndoMode() const
{
    return m_undoMode;
}

int Cmd::GetState() const
{
    return m_state;
}

const std::wstring& Cmd::GetName() const
{
    return m_name;
}

void Cmd::SetName(const std::wstring& name)
{
    m_name = name;
}

const std::wstring& EmptyCmdName()
{
    static const std::wstring name;
    return name;
}
