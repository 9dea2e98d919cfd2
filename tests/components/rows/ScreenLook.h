// What a screen built of rows shows, cell by cell, each cell named as the
// driver reads it: its row's caption, then its place in the row ("left",
// "right", "3" for the third value box, "bar", "unit" for the unit picture
// of a row that has a unit cell). Two looks compared give the
// cells that changed, so a test can say which cells a store field reaches
// and that no other cell moved.
#ifndef CABDISPLAY_TESTS_SCREENLOOK_H
#define CABDISPLAY_TESTS_SCREENLOOK_H

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "CompBoolValRect.h"
#include "CompButtonGrid.h"
#include "CompDualVal.h"
#include "CompProgressBarHolder.h"
#include "CompRectangleGrid.h"
#include "CompSingleVal.h"
#include "CompValueIndicator.h"
#include "RowProbe.h"

namespace screenlook {

// Cell name: what it shows (a text, a picture's name, a colour, a bar).
using Look = std::map<std::string, std::string>;

// Names the picture an image shows.
using PictureName = std::function<std::string(Gtk::Image&)>;

// A bar as the driver sees it: hidden, or its length in pixels.
inline std::string BarLook(CompProgressBarHolder& row)
{
    if (!row.BarBox.get_visible())
        return "hidden";
    return std::to_string(rowprobe::Requested(row.BarBox).first) + " px";
}

class Reader {
public:
    explicit Reader(PictureName picture) : picture_(std::move(picture)) {}

    Look Read(Gtk::Widget& screen)
    {
        look_.clear();
        texts_ = pictures_ = boxes_ = tables_ = 0;
        Walk(screen);
        return look_;
    }

private:
    void Put(const std::string& name, const std::string& shown)
    {
        if (!look_.emplace(name, shown).second)
            ADD_FAILURE() << "two cells are named " << name;
    }

    static std::string Place(const std::string& caption, const std::string& place)
    {
        return caption + " | " + place;
    }

    // The unit cell of a row as the driver sees it: the picture it shows,
    // "" when the row has no unit picture, "hidden" when the cell is there
    // but not drawn.
    void Unit(const std::string& caption, Gtk::Fixed& cell, Gtk::Image& image)
    {
        std::string shown;
        if (cell.get_parent() && image.get_parent() == &cell) {
            if (!cell.get_child_visible() || !cell.get_visible() || !image.get_visible())
                shown = "hidden";
            else
                shown = picture_(image);
        }
        Put(Place(caption, "unit"), shown);
    }

    void Walk(Gtk::Widget& widget)
    {
        if (auto* row = dynamic_cast<CompBoolValRect*>(&widget)) {
            Put(row->CaptionLabel.get_text(), picture_(row->StatusImage));
        } else if (auto* row = dynamic_cast<CompSingleVal*>(&widget)) {
            Put(row->CaptionLabel.get_text(), row->ValueLabel.get_text());
            Unit(row->CaptionLabel.get_text(), row->UnitCell, row->UnitImage);
        } else if (auto* row = dynamic_cast<CompDualVal*>(&widget)) {
            const std::string caption = row->CaptionLabel.get_text();
            if (row->ShowValueTexts) {
                Put(Place(caption, "left"), row->LeftValueLabel.get_text());
                Put(Place(caption, "right"), row->RightValueLabel.get_text());
            } else {
                Put(Place(caption, "left"), picture_(row->LeftStateImage));
                Put(Place(caption, "right"), picture_(row->RightStateImage));
            }
            Unit(caption, row->UnitCell, row->UnitImage);
        } else if (auto* row = dynamic_cast<CompValueIndicator*>(&widget)) {
            const int boxes = row->SixValues ? 6 : 3;
            for (int i = 0; i < boxes; ++i)
                Put(Place(row->CaptionLabel.get_text(), std::to_string(i + 1)), row->ValueLabels[i].get_text());
            Unit(row->CaptionLabel.get_text(), row->UnitCell, row->UnitImage);
        } else if (auto* row = dynamic_cast<CompProgressBarHolder*>(&widget)) {
            Put(row->CaptionLabel.get_text(), row->ValueLabel.get_text());
            Put(Place(row->CaptionLabel.get_text(), "bar"), BarLook(*row));
            Unit(row->CaptionLabel.get_text(), row->UnitCell, row->UnitImage);
        } else if (auto* grid = dynamic_cast<CompButtonGrid*>(&widget)) {
            // A cell is named by its identifier, else by its caption.
            for (std::size_t r = 0; r < grid->CellImages.size(); ++r)
                for (std::size_t c = 0; c < grid->CellImages[r].size(); ++c) {
                    const std::size_t i = r * grid->Columns + c;
                    std::string name = "cell " + std::to_string(i + 1);
                    if (!grid->SecondCaptions[i].empty())
                        name = grid->SecondCaptions[i];
                    else if (grid->CellLabels[r][c])
                        name = grid->CellLabels[r][c]->get_text();
                    Put(name, picture_(*grid->CellImages[r][c]));
                }
        } else if (auto* grid = dynamic_cast<CompRectangleGrid*>(&widget)) {
            // Text cells by their place: "table n r,c" from row 0, column 0.
            const std::string table = "table " + std::to_string(++tables_);
            for (std::size_t r = 0; r < grid->CellLabels.size(); ++r)
                for (std::size_t c = 0; c < grid->CellLabels[r].size(); ++c)
                    Put(table + " " + std::to_string(r) + "," + std::to_string(c), grid->CellLabels[r][c]->get_text());
        } else if (auto* box = dynamic_cast<Gtk::EventBox*>(&widget)) {
            // A coloured cell: named by its text when it holds one.
            auto* label = dynamic_cast<Gtk::Label*>(box->get_child());
            Put(label ? Place(label->get_text(), "colour") : "box " + std::to_string(++boxes_),
                rowprobe::Background(*box));
            if (!label && box->get_child())
                Walk(*box->get_child());
        } else if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) {
            Put("text " + std::to_string(++texts_), label->get_text());
        } else if (auto* image = dynamic_cast<Gtk::Image*>(&widget)) {
            Put("picture " + std::to_string(++pictures_), picture_(*image));
        } else if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
            for (Gtk::Widget* child : container->get_children())
                Walk(*child);
        }
    }

    PictureName picture_;
    Look look_;
    int texts_ = 0, pictures_ = 0, boxes_ = 0, tables_ = 0;
};

// The cells whose look differs, with what they show now ("<gone>" for a
// cell that is no longer there).
inline Look Changed(const Look& before, const Look& after)
{
    Look changed;
    for (const auto& cell : after) {
        auto was = before.find(cell.first);
        if (was == before.end() || was->second != cell.second)
            changed[cell.first] = cell.second;
    }
    for (const auto& cell : before)
        if (!after.count(cell.first))
            changed[cell.first] = "<gone>";
    return changed;
}

inline std::set<std::string> Names(const Look& look)
{
    std::set<std::string> names;
    for (const auto& cell : look)
        names.insert(cell.first);
    return names;
}

}  // namespace screenlook

#endif
