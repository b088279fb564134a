// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/figure_export_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/platform/modal_window_keeper.h"
#include "ui/platform/remembered_fields.h"
#include "ui/platform/settings_store.h"

namespace velmora::ui {

namespace {

// The key of the remembered size of figures of `kind`.
QString sizeKey(const QString& kind) { return QStringLiteral("size/") + (kind.isEmpty() ? QStringLiteral("other") : kind); }

}  // namespace

// Builds the fields, recalls the format, then proposes the first figure. propose() writes to the
// title and size fields, so the figure list is connected to it only once they exist.
FigureExportDialog::FigureExportDialog(const QList<Figure>& figures, QWidget* parent)
    : QDialog(parent), m_figures(figures) {
  // This name is also the settings group: propose() and accept() build their keys from
  // objectName(), so a new name loses what was remembered.
  setObjectName(QStringLiteral("figureExportDialog"));
  setWindowTitle(QStringLiteral("Save Figure"));
  setWindowModality(Qt::WindowModal);

  auto* form = new QFormLayout;
  m_figureList = new QComboBox(this);
  m_figureList->setObjectName(QStringLiteral("figureList"));
  for (const Figure& figure : figures) m_figureList->addItem(figure.name);
  form->addRow(QStringLiteral("&Figure:"), m_figureList);
  m_figureList->setEnabled(figures.size() > 1);

  m_titleField = new QLineEdit(this);
  m_titleField->setObjectName(QStringLiteral("titleField"));
  m_titleField->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 60);
  m_titleField->setToolTip(QStringLiteral("The figure's title; empty: none. Phi_ST or Φ_ST is drawn as Φ with "
                                          "ST below."));
  form->addRow(QStringLiteral("&Title:"), m_titleField);

  auto makeSide = [this](const char* name) {
    auto* box = new QSpinBox(this);
    box->setObjectName(QLatin1String(name));
    // The box pulls values from setValue() into this range: a remembered width of 20000 would be
    // proposed as 10000.
    box->setRange(100, largestFigureSide);
    box->setSingleStep(100);
    box->setSuffix(QStringLiteral(" pixels"));
    return box;
  };
  m_widthBox = makeSide("widthBox");
  m_heightBox = makeSide("heightBox");
  form->addRow(QStringLiteral("&Width:"), m_widthBox);
  form->addRow(QStringLiteral("&Height:"), m_heightBox);

  m_formatList = new QComboBox(this);
  m_formatList->setObjectName(QStringLiteral("formatList"));
  // format() goes by these positions: index 1 is SVG, anything else PNG. The position must stay in
  // step with it.
  m_formatList->addItems({QStringLiteral("PNG image"), QStringLiteral("SVG drawing")});
  form->addRow(QStringLiteral("F&ormat:"), m_formatList);
  if (QSettings* store = SettingsStore::settings()) {
    store->beginGroup(objectName());
    recallFields(*store, {m_formatList});
    store->endGroup();
  }
  // Adding the items already made the first one current, before the connection below, so the first
  // proposal has to be called by hand.
  propose(0);
  connect(m_figureList, &QComboBox::currentIndexChanged, this, &FigureExportDialog::propose);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
  // Goes to the override, which stores the choice; Cancel goes straight to QDialog::reject() and
  // stores nothing.
  connect(buttons, &QDialogButtonBox::accepted, this, &FigureExportDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  new ModalWindowKeeper(this);
}

// Replaces whatever was typed for the previous figure. A combo box reports -1 when nothing is
// current, hence the range check.
void FigureExportDialog::propose(int index) {
  if (index < 0 || index >= m_figures.size()) return;
  const Figure& figure = m_figures.at(index);
  m_titleField->setText(figure.title);
  // Shows a long title from its beginning; setText() leaves the cursor at the end.
  m_titleField->setCursorPosition(0);
  QSize size = figure.defaultSize;
  if (const QSettings* store = SettingsStore::settings()) {
    // Spells out the group that accept() opens, as in "figureExportDialog/size/pcoaScatter". An
    // absent entry gives an invalid QSize, and the default size stands.
    const QSize remembered = store->value(objectName() + QLatin1Char('/') + sizeKey(figure.kind)).toSize();
    if (remembered.isValid()) size = remembered;
  }
  m_widthBox->setValue(size.width());
  m_heightBox->setValue(size.height());
}

// Without a settings store nothing is remembered, but the dialog still closes as accepted.
void FigureExportDialog::accept() {
  if (QSettings* store = SettingsStore::settings()) {
    store->beginGroup(objectName());
    rememberFields(*store, {m_formatList});
    // Needs at least one figure, since figureIndex() returns 0 even for an empty list.
    store->setValue(sizeKey(m_figures.at(figureIndex()).kind), figureSize());
    store->endGroup();
  }
  QDialog::accept();
}

int FigureExportDialog::figureIndex() const { return std::max(0, m_figureList->currentIndex()); }

// A title of blanks alone becomes empty, which means no title.
QString FigureExportDialog::figureTitle() const { return m_titleField->text().trimmed(); }

QSize FigureExportDialog::figureSize() const { return {m_widthBox->value(), m_heightBox->value()}; }

FigureFormat FigureExportDialog::format() const {
  return m_formatList->currentIndex() == 1 ? FigureFormat::svg : FigureFormat::png;
}

}  // namespace velmora::ui
