/*
 * Reads the "Layout" configuration section into theLayouts, checks it, and later picks a layout
 * and a matrix for a client. CLayoutList::Read builds each CLayout from its JSON element, and each
 * layout builds its own matrices and their buttons. IsValid drops any layout with faulty cells,
 * IDs, types or bounds. CLayoutList::Resolve looks IDs up in theAntennas and the functions, so it
 * needs both already loaded; it numbers the layouts, copies the common buttons, and gives every
 * button its target. At run time FindBest chooses a layout for a radio and client grid, and
 * SelectMatrix chooses a matrix for a frequency.
 */
#include "server/model/CLayout.h"

#include <cstdlib>
#include <string_view>

#include "json/JsonValue.h"
#include "server/log/CLog.h"
#include "server/model/ConfigArrays.h"
#include "server/model/CAntennaList.h"
#include "server/model/CLayoutList.h"
#include "server/model/CRadioList.h"
#include "server/model/ModelSeams.h"

CLayoutList theLayouts;

namespace {

// Widened to 64 bits before subtracting, so a bound of INT32_MAX against a frequency of -1 cannot
// overflow.
int64_t Distance(int32_t a, int32_t b) { return std::llabs(int64_t(a) - int64_t(b)); }

// A 64-bit product, so two large dimensions cannot overflow; it is only used to compare areas.
int64_t Size(const CLayout& layout) { return int64_t(layout.GetRows()) * layout.GetColumns(); }

bool Fits(const CLayout& layout, int32_t rows, int32_t columns) {
    return layout.GetRows() <= rows && layout.GetColumns() <= columns;
}

// Whether candidate replaces best for a client grid of rows x columns.
bool Replaces(const CLayout& best, const CLayout& candidate, int32_t rows, int32_t columns) {
    // A best that overflows the grid loses to any candidate that fits, or else to a smaller one.
    // Once best fits, a candidate must fit too. It then wins by an exact match, then by filling
    // rows or columns that best leaves short, and then by a larger area. Example for a 4 x 6 grid:
    // best 3 x 6 (18 cells) yields to 4 x 2 (8 cells) at the rows test.
    if (!Fits(best, rows, columns)) {
        return Fits(candidate, rows, columns) || Size(candidate) < Size(best);
    }
    if (!Fits(candidate, rows, columns)) return false;
    if (candidate.GetRows() == rows && candidate.GetColumns() == columns) return true;
    if (best.GetRows() != rows && candidate.GetRows() == rows) return true;
    if (best.GetColumns() != columns && candidate.GetColumns() == columns) return true;
    return Size(candidate) > Size(best);
}

}  // namespace

// Keys left out keep their defaults, so a missing ID stays -1 and a missing Type leaves m_type
// empty. IsValid reports both. Only buttons skip "_comment" without logging.
CLayoutButton::CLayoutButton(const JsonValue* object) {
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "Row") {
            m_row = label->GetNumber();
        } else if (key == "Column") {
            m_column = label->GetNumber();
        } else if (key == "ID") {
            m_id = label->GetNumber();
        } else if (key == "Type") {
            m_type = label->GetString();
        } else if (key != "_comment") {
            theLog.Print(CLog::kInfo, "Layout buttons contains unknown item %s", label->GetText());
        }
    });
}

// The ID becomes m_target by type: an antenna's index in theAntennas, or a function's position
// from FindPosition. m_kind is set before the lookup, so a button that fails still carries its
// kind.
bool CLayoutButton::Resolve() {
    if (!m_type) return true;   // already refused when the layout was read
    if (*m_type == "Antenna") {
        m_kind = kAntenna;
        const CAntenna* antenna = theAntennas.FindByID(m_id);
        if (!antenna) {
            theLog.Print(CLog::kError, "Layout contains unused antenna %d", m_id);
            return false;
        }
        m_target = antenna->GetIndex();
        return true;
    }
    if (*m_type == "Function") {
        m_kind = kFunction;
        if (!model::Functions().FindPosition(m_id, m_target)) {
            theLog.Print(CLog::kError, "Layout contains unused function %d", m_id);
            return false;
        }
        return true;
    }
    theLog.Print(CLog::kError, "Layout button must be Function or Antenna");
    return false;
}

// A bound left out stays -1. With both out the matrix is common; with only one out it is neither
// common nor fully bounded.
CLayoutMatrix::CLayoutMatrix(const JsonValue* object) {
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "LowerFrequency") {
            m_lower = label->GetNumber();
        } else if (key == "UpperFrequency") {
            m_upper = label->GetNumber();
        } else if (key == "Buttons") {
            ReadEntries(label, m_buttons);
        } else {
            theLog.Print(CLog::kInfo, "Layout matrix contains unknown item %s", label->GetText());
        }
    });
}

// When Rows or Columns are left out they stay -1, so IsValid refuses every button. Station and
// Radio stay -1, which FindBest treats as matching any radio.
CLayout::CLayout(const JsonValue* object) {
    ForEachMember(object, [&](std::string_view key, const JsonValue* label) {
        if (key == "Rows") {
            m_rows = label->GetNumber();
        } else if (key == "Columns") {
            m_columns = label->GetNumber();
        } else if (key == "Station") {
            m_station = label->GetNumber();
        } else if (key == "Radio") {
            m_radio = label->GetNumber();
        } else if (key == "Matrix") {
            ReadEntries(label, m_matrices);
        } else {
            theLog.Print(CLog::kInfo, "Layout contains unknown item %s", label->GetText());
        }
    });
}

// No check returns early, so one load logs every faulty button and matrix.
bool CLayout::IsValid() const {
    bool ok = true;
    for (const CLayoutMatrix& matrix : m_matrices) {
        for (const CLayoutButton& b : matrix.Buttons()) {
            // A cell outside the grid on either side would be written outside the client's
            // button array.
            if (b.GetRow() < 0 || b.GetColumn() < 0 || b.GetRow() >= m_rows ||
                b.GetColumn() >= m_columns) {
                theLog.Print(CLog::kError, "Button at row %d column %d does not fit in layout",
                             b.GetRow(), b.GetColumn());
                ok = false;
            }
            if (b.GetID() == -1) {
                theLog.Print(CLog::kError, "Button at row %d column %d does not have an ID",
                             b.GetRow(), b.GetColumn());
                ok = false;
            }
            if (!b.GetType()) {
                theLog.Print(CLog::kError, "Button at row %d column %d does not have a name",
                             b.GetRow(), b.GetColumn());
                ok = false;
            }
        }
    }
    for (const CLayoutMatrix& matrix : m_matrices) {
        // A bound left out (-1) is not compared: such a matrix is legal, it only takes no part
        // in the sharing of common buttons.
        if (matrix.HasBothBounds() && matrix.GetUpper() < matrix.GetLower()) {
            theLog.Print(CLog::kError, "Layout upper frequency %d is less than lower frequency %d",
                         matrix.GetUpper(), matrix.GetLower());
            ok = false;
        }
    }
    return ok;
}

bool CLayout::Resolve() {
    // Snapshot the common buttons first, so that a matrix never receives its own copies twice.
    std::vector<CLayoutButton> common;
    for (const CLayoutMatrix& matrix : m_matrices) {
        if (matrix.IsCommon()) {
            common.insert(common.end(), matrix.Buttons().begin(), matrix.Buttons().end());
        }
    }
    // Common matrices have no bounds, so they never receive copies; a matrix with only one bound
    // gets none either. Since this appends, Resolve runs once per load: a second call would add
    // the common buttons again.
    if (!common.empty()) {
        for (CLayoutMatrix& matrix : m_matrices) {
            if (matrix.HasBothBounds()) {
                matrix.Buttons().insert(matrix.Buttons().end(), common.begin(), common.end());
            }
        }
    }
    // Copies are resolved on their own, so a bad common button is logged once in its common matrix
    // and again for each matrix it was copied into.
    bool ok = true;
    for (CLayoutMatrix& matrix : m_matrices) {
        for (CLayoutButton& button : matrix.Buttons()) {
            if (!button.Resolve()) ok = false;
        }
    }
    return ok;
}

int CLayout::SelectMatrix(int32_t f, int hint) const {
    // A hint outside m_matrices simply falls through to the search.
    if (hint >= 0 && size_t(hint) < m_matrices.size() && m_matrices[hint].Covers(f)) return hint;
    for (size_t i = 0; i < m_matrices.size(); ++i) {
        if (m_matrices[i].Covers(f)) return int(i);
    }
    int best = -1;
    int64_t bestDistance = 0;
    // When no matrix covers f, take the one whose nearer bound is closest. The strict < keeps the
    // lower index on a tie. Example: 7000-7300 and 14000-14350 with f 10000 give distances 2700
    // and 4000, so 0 is returned.
    for (size_t i = 0; i < m_matrices.size(); ++i) {
        const int64_t toLower = Distance(m_matrices[i].GetLower(), f);
        const int64_t toUpper = Distance(m_matrices[i].GetUpper(), f);
        const int64_t distance = toLower < toUpper ? toLower : toUpper;
        if (best == -1 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

bool CLayoutList::Read(const JsonValue* array) {
    if (!IsRecordArray(array)) return true;
    bool ok = true;
    for (const JsonValue* element = array->GetChild(); element; element = element->GetNext()) {
        // A layout that fails IsValid is freed here and never joins the list, but the rest are
        // still read and kept.
        auto layout = std::make_unique<CLayout>(element);
        if (layout->IsValid()) {
            m_layouts.push_back(std::move(layout));
        } else {
            ok = false;
        }
    }
    return ok;
}

bool CLayoutList::Resolve() {
    bool ok = true;
    // The index is the layout's position in the list. A layout that fails to resolve stays in the
    // list.
    for (size_t i = 0; i < m_layouts.size(); ++i) {
        m_layouts[i]->SetIndex(int32_t(i));
        if (!m_layouts[i]->Resolve()) ok = false;
    }
    return ok;
}

CLayout* CLayoutList::FindBest(int radioIndex, int32_t rows, int32_t columns) const {
    if (radioIndex < 0 || radioIndex >= theRadios.GetCount()) return nullptr;
    const CRadio& radio = *theRadios.GetAt(radioIndex);
    CLayout* best = nullptr;
    // The first layout that matches the radio starts as best. Each later one replaces it only when
    // Replaces says so, so list order settles ties.
    for (const auto& layout : m_layouts) {
        if (layout->GetStation() != -1 && layout->GetStation() != radio.GetStation()) continue;
        if (layout->GetRadio() != -1 && layout->GetRadio() != radio.GetRadio()) continue;
        if (!best || Replaces(*best, *layout, rows, columns)) best = layout.get();
    }
    return best;
}
