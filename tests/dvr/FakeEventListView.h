#pragma once
// A list control as the event list sees it: rows of three texts and the
// tooltip map keyed row-from-bottom x 100 + column.
#include <array>
#include <deque>
#include <map>
#include <string>

#include "dvr/EventListView.h"

class CFakeEventListView : public IEventListView {
public:
    void InsertRow(const std::string& u, const std::string& e, const std::string& d) override {
        rows.push_front({u, e, d});
    }
    void DeleteRow(int r) override {
        if (r >= 0 && r < RowCount()) rows.erase(rows.begin() + r);
    }
    void DeleteAllRows() override { rows.clear(); }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    std::string RowText(int r, int c) const override { return rows[static_cast<size_t>(r)][static_cast<size_t>(c)]; }
    void SetTooltipText(int s, int c, const std::string& t) override { tips[s * 100 + c] = t; }
    void ClearTooltipMap() override { tips.clear(); }
    // The tooltip a row from the top shows, as the control looks it up.
    std::string TipOfRow(int r, int c = 0) const {
        auto it = tips.find((RowCount() - r - 1) * 100 + c);
        return it == tips.end() ? std::string() : it->second;
    }

    std::deque<std::array<std::string, 3>> rows;
    std::map<int, std::string> tips;
};
