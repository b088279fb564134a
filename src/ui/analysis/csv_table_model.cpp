// SPDX-License-Identifier: GPL-3.0-or-later
// The table model over a command line's CSV text.
#include "ui/analysis/csv_table_model.h"

#include <cmath>

namespace velmora::ui {

namespace {

// Returns the line of `text` that starts at `start`, without its line end.
std::string_view lineAt(std::string_view text, std::size_t start) {
  // The last line may have no newline; it then runs to the end of the text. `start` must not lie
  // past that end, or substr() throws.
  const std::size_t end = text.find('\n', start);
  std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  // Text with CRLF line ends would otherwise keep the CR in the last cell of each line.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Returns true when `cell` is a figure rather than a name: a number, NA or Inf.
bool isFigure(const QString& cell) {
  // These words stand in number columns, so they count as figures and are aligned with the numbers
  // around them.
  if (cell == QLatin1String("NA") || cell == QLatin1String("Inf") || cell == QLatin1String("-Inf")) return true;
  bool number = false;
  cell.toDouble(&number);
  return number;
}

}  // namespace

CsvTableModel::CsvTableModel(std::string_view csv, QObject* parent) : QAbstractTableModel(parent), m_csv(csv) {
  m_header = splitLine(lineAt(m_csv, 0));
  // Only offsets are stored here. In "a,b\n1,2\n3,4\n" (12 characters) the newlines are at 3, 7
  // and 11: rows start at 4 and 8, and the last newline opens no row because nothing follows it.
  for (std::size_t at = m_csv.find('\n'); at != std::string_view::npos && at + 1 < m_csv.size();
       at = m_csv.find('\n', at + 1)) {
    m_rowStarts.push_back(at + 1);
  }
}

int CsvTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rowStarts.size());
}

int CsvTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_header.size());
}

// The reference holds until another row is asked for, since there is one cached row. A row out of
// range gives an empty list.
const QStringList& CsvTableModel::rowCells(int row) const {
  if (row != m_splitRow) {
    m_splitCells = row < 0 || static_cast<std::size_t>(row) >= m_rowStarts.size()
                       ? QStringList()
                       : splitLine(lineAt(m_csv, m_rowStarts[static_cast<std::size_t>(row)]));
    m_splitRow = row;
  }
  return m_splitCells;
}

QVariant CsvTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::TextAlignmentRole) return {};
  // A row with fewer cells than the header gives an empty string here.
  const QString cell = rowCells(index.row()).value(index.column());
  switch (role) {
    case Qt::DisplayRole: return shownNumber(cell);
    case Qt::ToolTipRole: return cell;
    default:
      // Only the alignment role gets this far; the test above turned the others away.
      return isFigure(cell) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  }
}

QVariant CsvTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Vertical) return section + 1;
  return m_header.value(section);
}

QStringList CsvTableModel::splitLine(std::string_view line) {
  QStringList cells;
  std::string cell;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Between quotes a comma is text and a doubled quote stands for one: "a ""b"", c",5 gives
      // the cells a "b", c and 5.
      if (c != '"') {
        cell += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells << QString::fromStdString(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  // No comma follows the last cell, so it is added here. An empty line therefore gives one empty
  // cell, not none.
  cells << QString::fromStdString(cell);
  return cells;
}

QString CsvTableModel::shownNumber(const QString& cell) {
  // Counts keep every digit; fractions get the four decimals of the command line's text.
  if (!cell.contains(QLatin1Char('.')) && !cell.contains(QLatin1Char('e'))) return cell;
  bool number = false;
  const double value = cell.toDouble(&number);
  // A name with a dot or an "e" passes the first test but does not convert, so it comes back
  // unchanged. 0.123456 becomes 0.1235, and 1.5e-7 becomes 0.0000.
  if (!number || !std::isfinite(value)) return cell;
  return QString::number(value, 'f', 4);
}

}  // namespace velmora::ui
