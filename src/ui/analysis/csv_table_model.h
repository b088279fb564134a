// SPDX-License-Identifier: GPL-3.0-or-later
// A table of a results window over the CSV text the command line prints:
// the first line names the columns, every other line is a row. The text is
// kept whole and each row split when it is drawn, so that a table of a
// quarter of a million rows costs its text and an offset per row, not a
// string per cell.
//
// A fraction is shown with four decimals, as the command line's text prints
// it (its tooltip, Copy and Save Table give every digit of the CSV), a count
// whole; figures are aligned right, names stay as they are, their CSV quotes
// taken off.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::ui {

class CsvTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The table of `csv`, which must outlive the model.
  explicit CsvTableModel(std::string_view csv, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Returns the cells of one CSV line (without its line end), quotes taken off.
  static QStringList splitLine(std::string_view line);
  // Returns the text of a number cell as the table shows it, or `cell` itself
  // when it is no decimal number (a count, a name, NA, Inf).
  static QString shownNumber(const QString& cell);

 private:
  // Returns the cells of row `row` (from 0). A view asks for every cell and
  // role of a row in turn, so the last row split is kept.
  const QStringList& rowCells(int row) const;

  std::string_view m_csv;
  QStringList m_header;
  std::vector<std::size_t> m_rowStarts;  // the offset of each row's line in m_csv
  mutable int m_splitRow = -1;           // the row m_splitCells holds
  mutable QStringList m_splitCells;
};

}  // namespace velmora::ui
