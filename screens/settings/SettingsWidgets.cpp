/*
 * Thin wrappers over gtkmm and compsupport for the settings screens. Colour names become Gdk
 * colours and point sizes become Pango units. The box builders first give the label its colour and
 * font, then FillBox puts it into the event box with a background and a size. Message text always
 * passes through ShowMessage, which fits it to its box.
 */
#include "SettingsWidgets.h"

#include "CompRectangleGrid.h"
#include "CompSupport.h"

namespace settingsui {

namespace {
// Pango sizes count 1024 units per point: 17 points becomes 17408, and 12 points becomes 12288.
constexpr int kPangoPerPoint = 1024;
constexpr int kNumberBoxHeight = 40;
constexpr int kMessagePoints = 12;
}  // namespace

// The screens set their colours on every refresh: only a change is written.
void SetBackground(Gtk::Widget& widget, const std::string& colour)
{
    compsupport::ShowBackground(widget, Gdk::Color(colour));
}

void SetForeground(Gtk::Widget& widget, const std::string& colour)
{
    compsupport::ShowForeground(widget, Gdk::Color(colour));
}

void PaintText(Gtk::Label& label, const std::string& colour)
{
    SetForeground(label, colour);
    label.queue_draw();
}

void SetFont(Gtk::Widget& widget, int points, bool bold)
{
    Pango::FontDescription font;
    font.set_size(points * kPangoPerPoint);
    if (bold)
        font.set_weight(Pango::WEIGHT_BOLD);
    widget.modify_font(font);
}

int FitFont(Gtk::Label& label, int points, int width, int height, bool bold)
{
    // A bold request is passed as the bold weight; anything else gets the theme's weight rather
    // than a fixed normal one.
    return compsupport::FitFont(label, points * kPangoPerPoint,
                                bold ? compsupport::Weight::Bold : compsupport::Weight::Theme, width, height);
}

void FillBox(Gtk::EventBox& box, Gtk::Label& label, const std::string& background, int width,
             int height)
{
    box.add(label);
    SetBackground(box, background);
    box.set_size_request(width, height);
}

void BuildTitleTile(CompRectangleGrid& tile, const std::string& text, float width)
{
    tile.Rows = 1;
    tile.Columns = 1;
    tile.RowSpacing = 0;
    tile.ColumnSpacing = 0;
    tile.CellTexts[0] = text;
    tile.CellWidth = width;
    // Every title tile is 37 pixels high; only its width varies.
    tile.CellHeight = 37;
    tile.ShowBorder = 1;
    tile.FrameColour = kRed;
    tile.BorderWidth = 2;
    tile.ConstructLayout();
}

void BuildNumberBox(Gtk::EventBox& box, Gtk::Label& label, const std::string& text, int width)
{
    label.set_text(text);
    SetForeground(label, kOrange);
    SetFont(label, 17, true);
    FillBox(box, label, "Black", width, kNumberBoxHeight);
}

void BuildMessageBox(Gtk::EventBox& box, Gtk::Label& label, const std::string& text, int width,
                     int height)
{
    SetForeground(label, kWhite);
    SetFont(label, kMessagePoints, false);
    ShowMessage(label, text, width, height);
    FillBox(box, label, kTeal, width, height);
}

void ShowMessage(Gtk::Label& label, const std::string& text, int width, int height)
{
    label.set_text(text);
    // Fitting starts again from 12 points on each new text, so a short message after a long one
    // returns to full size. The size FitFont returns is not kept.
    FitFont(label, kMessagePoints, width, height, false);
}

void MarkBox(Gtk::EventBox& box, const std::string& colour)
{
    box.set_border_width(1);
    SetBackground(box, colour);
    box.queue_draw();
}

bool LoadScreenPicture(Gtk::Image& image, const std::string& path, float width, float height)
{
    // A negative width or height returns false before any loading; a zero size passes on to
    // SetPicture.
    if (width < 0 || height < 0)
        return false;
    return compsupport::SetPicture(image, path, width, height, 0, "Image Not Found ");
}

}  // namespace settingsui
