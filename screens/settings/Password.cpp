/*
 * Runs keypad entry of a number and checks it against an access code. ConstructLayout places the
 * title, number box, message box and keypad, then starts the entry. selectionChange moves the
 * keypad highlight. pressEnter either adds the selected cell to the typed number or, on the OK
 * cell, runs CheckCode, and redraws the number box either way. CheckCode sets the store's
 * EnteredPassword and clearPassword zeroes it.
 */
#include "Password.h"

#include "KeypadEntry.h"
#include "ReadMVBData.h"
#include "SettingsWidgets.h"

using namespace settingsui;

namespace {
// The message box under the value: "Incorrect Password" is drawn smaller
// than 12 points to stay inside it.
constexpr int kMessageWidth = 130;
constexpr int kMessageHeight = 30;
}  // namespace

Password::Password()
{
    ConstructLayout();
}

Password::~Password() = default;

void Password::ConstructLayout()
{
    m_PreviousCell = 0;
    m_SelectedCell = 1;
    m_EnteredNumber = 0;
    m_OverRange = false;
    m_EntryDone = 0;

    BuildTitleTile(m_TitleTile, "Enter PASSWORD", 180);
    put(m_TitleTile, 405, 5);
    BuildNumberBox(m_ValueBox, m_ValueLabel, Format(m_NumberStream, m_EnteredNumber), 170);
    put(m_ValueBox, 405, 50);
    BuildMessageBox(m_MessageBox, m_MessageLabel, "Enter Password", kMessageWidth, kMessageHeight);
    put(m_MessageBox, 150, 235);
    keypad::Configure(m_Keypad, "CLR");
    put(m_Keypad, 400, 95);

    show_all_children(true);
    // SelectPassword ignores its code: any call just restarts the keypad entry from the current
    // cells.
    SelectPassword(1);
}

void Password::SelectPassword(short)
{
    keypad::StartEntry(m_SelectedCell, m_PreviousCell, m_EntryDone, m_ValueBox, m_MessageLabel);
}

void Password::clearPassword()
{
    m_ValueLabel.set_text(" ");
    m_EnteredNumber = 0;
    m_OverRange = false;
    ReadMVBData::getInstance()->EnteredPassword = 0;
    m_EntryDone = 0;
    m_SelectedCell = 1;
    keypad::MoveHighlight(m_Keypad, m_PreviousCell, m_SelectedCell);
    SelectPassword(1);
}

void Password::selectionChange(short code)
{
    keypad::SelectionChange(m_Keypad, m_SelectedCell, m_PreviousCell, code, m_EntryDone > 0);
}

void Password::pressEnter(int*)
{
    if (m_SelectedCell == keypad::kOkCell) {
        CheckCode();
    } else {
        // The number goes to ApplyCell widened to 32 bits, with the 0xFFFF limit and m_OverRange;
        // the cast back keeps only its low 16 bits.
        std::uint32_t number = m_EnteredNumber;
        keypad::ApplyCell(m_SelectedCell, number, m_OverRange, 0xFFFFu);
        m_EnteredNumber = static_cast<std::uint16_t>(number);
    }
    boxDisplay();
}

// OK: only the number typed, in range, unlocks; the main layout returns to
// the asking screen either way.
void Password::CheckCode()
{
    PaintText(m_MessageLabel, kOrange);
    m_EntryDone = 1;
    ReadMVBData* store = ReadMVBData::getInstance();
    store->EnteredPassword = m_EnteredNumber;
    // An over-range entry never unlocks, even when the low 16 bits it kept equal the code.
    const bool unlocked = !m_OverRange && store->EnteredPassword == kAccessCode;
    store->PasswordUnlocked = unlocked ? 1 : 0;
    ShowMessage(m_MessageLabel, unlocked ? "UNLOCKED..." : "Incorrect Password", kMessageWidth, kMessageHeight);
    keypad::ClearHighlight(m_Keypad, m_SelectedCell, m_PreviousCell);
    // After the check the highlight is cleared, and cell 1 becomes both the current and the
    // previous cell.
    m_SelectedCell = m_PreviousCell = 1;
}

void Password::boxDisplay()
{
    // The box is blanked first and then written only for a nonzero, in-range number: 0 or an
    // over-range entry leaves it blank, while 1234 shows 1234.
    m_ValueLabel.set_text(" ");
    if (m_EnteredNumber != 0 && !m_OverRange)
        m_ValueLabel.set_text(Format(m_NumberStream, m_EnteredNumber));
}
