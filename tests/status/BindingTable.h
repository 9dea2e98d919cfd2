// Tables of which store field feeds which cell of a screen: each field set
// alone to a value no other field holds, the screen refreshed, and what
// changed compared both ways with the table (the field reaches its cells,
// no other cell moves); the field put back, the screen shows what it
// showed before. Every cell of the screen is named by the table, drawn from
// a field or fixed. The unit picture of every row is compared both ways
// with the screen's description: each row shows the unit it is described
// with, and no row shows a unit the description does not give it.
#ifndef CABDISPLAY_TESTS_STATUS_BINDINGTABLE_H
#define CABDISPLAY_TESTS_STATUS_BINDINGTABLE_H

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ReadMVBData.h"
#include "ScreenLook.h"

namespace bindings {

using screenlook::Look;

// Puts the store back as it was before a setting.
using Undo = std::function<void(ReadMVBData&)>;

// One or more store fields set to given values.
struct Setting {
    std::string name;
    std::function<Undo(ReadMVBData&)> apply;
};

// The field's name as the store has it, and the field.
#define STORE_FIELD(f) #f, &ReadMVBData::f

template <class T, class V>
Setting Set(const std::string& name, T ReadMVBData::*field, V value)
{
    return {name + " = " + ::testing::PrintToString(value), [field, value](ReadMVBData& s) {
                const T old = s.*field;
                s.*field = static_cast<T>(value);
                return Undo([field, old](ReadMVBData& t) { t.*field = old; });
            }};
}

template <class T, std::size_t N, class V>
Setting Set(const std::string& name, T (ReadMVBData::*field)[N], std::size_t index, V value)
{
    return {name + "[" + std::to_string(index) + "] = " + ::testing::PrintToString(value),
            [field, index, value](ReadMVBData& s) {
                const T old = (s.*field)[index];
                (s.*field)[index] = static_cast<T>(value);
                return Undo([field, index, old](ReadMVBData& t) { (t.*field)[index] = old; });
            }};
}

// Two settings at once (a bar's value and one end of its range).
inline Setting With(const Setting& first, const Setting& second)
{
    return {first.name + ", " + second.name, [first, second](ReadMVBData& s) {
                Undo a = first.apply(s);
                Undo b = second.apply(s);
                return Undo([a, b](ReadMVBData& t) {
                    b(t);
                    a(t);
                });
            }};
}

// A setting and the cells it changes, with what they show then; no cells
// for a field the screen must not show.
struct Binding {
    Setting set;
    Look shows;
};

// A screen under test: its refresh, and what it shows.
struct Screen {
    std::function<void()> refresh;
    std::function<Look()> look;
};

// A screen of rows whose cells are read by their captions.
inline std::function<Look()> RowsOf(Gtk::Widget& widget, const screenlook::PictureName& picture)
{
    auto reader = std::make_shared<screenlook::Reader>(picture);
    return [reader, &widget] { return reader->Read(widget); };
}

// The unit each row of a screen is described with: the row's caption and
// the unit it shows (a picture's name, or a unit's text).
using Units = std::map<std::string, std::string>;

// The cell a row's unit is read into.
inline std::string UnitCell(const std::string& caption)
{
    return caption + " | unit";
}

// The unit cells of a look, by their rows' captions.
inline Units UnitsOf(const Look& look)
{
    static const std::string suffix = UnitCell("");
    Units units;
    for (const auto& cell : look) {
        const std::string& name = cell.first;
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            units[name.substr(0, name.size() - suffix.size())] = cell.second;
    }
    return units;
}

// The rows whose unit differs, one a line: what the row shows, what its
// description gives it ("-" for no such row).
inline std::string UnitsDiffer(const Units& shown, const Units& described)
{
    std::set<std::string> captions;
    for (const auto& row : shown)
        captions.insert(row.first);
    for (const auto& row : described)
        captions.insert(row.first);
    std::string lines;
    for (const std::string& caption : captions) {
        const auto s = shown.find(caption);
        const auto d = described.find(caption);
        const std::string a = s == shown.end() ? "-" : "\"" + s->second + "\"";
        const std::string b = d == described.end() ? "-" : "\"" + d->second + "\"";
        if (a != b)
            lines += "\n  " + caption + ": shows " + a + ", described " + b;
    }
    return lines;
}

// Runs a table over a screen whose store holds the start values: each
// setting is made and taken back once, so that every cell shows the start
// value as drawn after a change (a screen drawn before, by other values,
// shows its start from then on), then each binding in turn. `fixed` names
// the cells no field changes, with what they show; `units` every row with
// a unit cell, with the unit its description gives it.
inline void Check(const Screen& screen, ReadMVBData& store, const std::vector<Binding>& table, const Look& fixed,
                  const Units& units)
{
    screen.refresh();
    for (const Binding& b : table) {
        const Undo undo = b.set.apply(store);
        screen.refresh();
        undo(store);
        screen.refresh();
    }
    const Look start = screen.look();

    const Units shownUnits = UnitsOf(start);
    EXPECT_EQ(shownUnits, units) << "the rows' units against the screen's description:"
                                 << UnitsDiffer(shownUnits, units);

    // Every cell is in the table, and the table names no cell the screen lacks.
    std::set<std::string> named = screenlook::Names(fixed);
    for (const auto& unit : units)
        named.insert(UnitCell(unit.first));
    for (const Binding& b : table)
        for (const auto& cell : b.shows)
            named.insert(cell.first);
    EXPECT_EQ(screenlook::Names(start), named) << "cells of the screen against cells of the table";
    for (const auto& cell : fixed) {
        auto shown = start.find(cell.first);
        if (shown != start.end()) {
            EXPECT_EQ(shown->second, cell.second) << cell.first;
        }
    }

    for (const Binding& b : table) {
        SCOPED_TRACE(b.set.name);
        const Undo undo = b.set.apply(store);
        screen.refresh();
        EXPECT_EQ(screenlook::Changed(start, screen.look()), b.shows) << "after " << b.set.name;
        undo(store);
        screen.refresh();
        EXPECT_EQ(screenlook::Changed(start, screen.look()), Look{})
            << b.set.name << " put back: the screen shows its start again";
    }
}

}  // namespace bindings

#endif
