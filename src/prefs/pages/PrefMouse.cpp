/*
 * Edits the keys that stand in for mouse buttons in the map pane, and the move and pan mode.
 * ShowSettings fills the page from a settings record, either the copy or the defaults, and OnOK
 * writes it back. The key fields only display text: the values that get saved are the packed codes
 * in m_codes, which SetButtonKey keeps in step with the fields.
 */
#include "prefs/pages/PrefMouse.h"

#include "app/commands/ShortcutTable.h"
#include "app/settings/AppSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CPrefMouse::CPrefMouse(AppSettings& copy, KeyToShortcut keyToShortcut)
    : CPrefPage(DialogId, L"Mouse Buttons", copy), m_keyToShortcut(std::move(keyToShortcut))
{
}

CPrefMouse::~CPrefMouse() = default;

void CPrefMouse::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* keys = new QGroupBox(QStringLiteral("&Keyboard to mouse button mapping (map pane)"), this);
    auto* grid = new QGridLayout(keys);
    const char* texts[3] = {"Map key to &left button ", "Map key to &mid button", "Map key to &right button"};
    const char* names[3] = {"Left button key", "Middle button key", "Right button key"};
    for (int i = 0; i < 3; ++i) {
        m_enabled[i] = new QCheckBox(QString::fromLatin1(texts[i]), keys);
        NameButton(m_enabled[i]);
        m_keys[i] = new QLineEdit(keys);
        // Typing here would change the text but not the code in m_codes, so a key can be set only
        // through the dialog.
        m_keys[i]->setReadOnly(true);
        m_keys[i]->setAlignment(Qt::AlignCenter);
        NameControl(m_keys[i], QString::fromLatin1(names[i]));
        m_set[i] = new QPushButton(QStringLiteral("Set..."), keys);
        // The three buttons have the same caption, so the accessible name tells them apart, such
        // as "Set left button key".
        m_set[i]->setAccessibleName(QStringLiteral("Set ") + QString::fromLatin1(names[i]).toLower());
        m_set[i]->setAutoDefault(false);
        // The index is captured by value, as the loop variable is gone by the time of a click.
        connect(m_set[i], &QPushButton::clicked, this, [this, i] { CaptureKey(i); });
        grid->addWidget(m_enabled[i], i, 0);
        grid->addWidget(m_keys[i], i, 1);
        grid->addWidget(m_set[i], i, 2);
    }
    layout->addWidget(keys);

    auto* move = new QGroupBox(QStringLiteral("Mo&ve and pan (map pane)"), this);
    auto* moveLayout = new QVBoxLayout(move);
    m_mode = new QComboBox(move);
    // The order of the items matters: ShowSettings and OnOK treat index 0 as the mouse wheel mode
    // and index 1 as the touch pad mode.
    m_mode->addItem(QStringLiteral("Optimized for mouse wheel"));
    m_mode->addItem(QStringLiteral("Optimized for touch pad"));
    NameControl(m_mode, QStringLiteral("Move and pan"));
    moveLayout->addWidget(m_mode);
    layout->addWidget(move);

    auto* row = new QHBoxLayout;
    auto* defaults = new QPushButton(QStringLiteral("&Default"), this);
    NameButton(defaults);
    defaults->setAutoDefault(false);
    // Fills the controls and m_codes only; the settings copy changes in OnOK.
    connect(defaults, &QPushButton::clicked, this, [this] { ShowSettings(DefaultAppSettings()); });
    row->addStretch(1);
    row->addWidget(defaults);
    layout->addLayout(row);
    layout->addStretch(1);
}

void CPrefMouse::OnInitDialog()
{
    ShowSettings(Settings());
}

void CPrefMouse::ShowSettings(const AppSettings& s)
{
    const bool enabled[3] = {s.MapMouseLButtonKeyEnabled, s.MapMouseMButtonKeyEnabled, s.MapMouseRButtonKeyEnabled};
    const int codes[3] = {s.MapMouseLButtonKeyCode, s.MapMouseMButtonKeyCode, s.MapMouseRButtonKeyCode};
    for (int i = 0; i < 3; ++i) {
        m_enabled[i]->setChecked(enabled[i]);
        // Splits the code into its key in the low 16 bits and its flags in the next 8. For
        // example, 0x20041 gives key 0x41 and flags 2. Higher bits are dropped.
        SetButtonKey(i, static_cast<uint16_t>(codes[i] & 0xFFFF), static_cast<uint8_t>((codes[i] >> 16) & 0xFF));
    }
    // A stored mode other than 0 is shown as touch pad, and OnOK then saves it as 1.
    m_mode->setCurrentIndex(s.MouseMoveZoomMode != 0 ? 1 : 0);
}

void CPrefMouse::SetButtonKey(int button, uint16_t key, uint8_t flags)
{
    // Packs both values into one number: flags 2 and key 65 give 2 * 65536 + 65 = 131137.
    m_codes[button] = (static_cast<int>(flags) << 16) | key;
    std::wstring text;
    FormatShortcut(key, flags, text);
    // The code can be set before CreateControls has made the fields; then only the text is left
    // out.
    if (m_keys[button] != nullptr)
        m_keys[button]->setText(QString::fromStdWString(text));
}

void CPrefMouse::CaptureKey(int button)
{
    CDlgShortcut dialog(this, m_keyToShortcut);
    dialog.setWindowModality(Qt::WindowModal);
    // Cancelling keeps the former key, in the field as well as in m_codes.
    if (dialog.exec() == QDialog::Accepted)
        SetButtonKey(button, dialog.GetKey(), dialog.GetFlags());
}

void CPrefMouse::OnOK()
{
    AppSettings& s = Settings();
    s.MapMouseLButtonKeyEnabled = m_enabled[0]->isChecked();
    s.MapMouseMButtonKeyEnabled = m_enabled[1]->isChecked();
    s.MapMouseRButtonKeyEnabled = m_enabled[2]->isChecked();
    // The codes are saved even for buttons that are switched off, so a key is still there when its
    // box is ticked again.
    s.MapMouseLButtonKeyCode = m_codes[0];
    s.MapMouseMButtonKeyCode = m_codes[1];
    s.MapMouseRButtonKeyCode = m_codes[2];
    s.MouseMoveZoomMode = m_mode->currentIndex() == 1 ? 1 : 0;
}
