#include "ui/charts/figure_export_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/platform/modal_window_keeper.h"

namespace velmora::ui {

FigureExportDialog::FigureExportDialog(const QList<Figure>& figures, QWidget* parent)
    : QDialog(parent), m_figures(figures) {
  setObjectName(QStringLiteral("figureExportDialog"));
  setWindowTitle(QStringLiteral("Save Figure"));
  setWindowModality(Qt::WindowModal);

  auto* form = new QFormLayout;
  m_figureList = new QComboBox(this);
  m_figureList->setObjectName(QStringLiteral("figureList"));
  for (const Figure& figure : figures) m_figureList->addItem(figure.name);
  form->addRow(QStringLiteral("&Figure:"), m_figureList);
  m_figureList->setEnabled(figures.size() > 1);

  auto makeSide = [this](const char* name) {
    auto* box = new QSpinBox(this);
    box->setObjectName(QLatin1String(name));
    box->setRange(100, largestFigureSide);
    box->setSingleStep(100);
    box->setSuffix(QStringLiteral(" pixels"));
    return box;
  };
  m_widthBox = makeSide("widthBox");
  m_heightBox = makeSide("heightBox");
  form->addRow(QStringLiteral("&Width:"), m_widthBox);
  form->addRow(QStringLiteral("&Height:"), m_heightBox);
  auto proposeSize = [this](int index) {
    if (index < 0 || index >= m_figures.size()) return;
    m_widthBox->setValue(m_figures.at(index).defaultSize.width());
    m_heightBox->setValue(m_figures.at(index).defaultSize.height());
  };
  proposeSize(0);
  connect(m_figureList, &QComboBox::currentIndexChanged, this, proposeSize);

  m_formatList = new QComboBox(this);
  m_formatList->setObjectName(QStringLiteral("formatList"));
  m_formatList->addItems({QStringLiteral("PNG image"), QStringLiteral("SVG drawing")});
  form->addRow(QStringLiteral("F&ormat:"), m_formatList);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  new ModalWindowKeeper(this);
}

int FigureExportDialog::figureIndex() const { return std::max(0, m_figureList->currentIndex()); }

QSize FigureExportDialog::figureSize() const { return {m_widthBox->value(), m_heightBox->value()}; }

FigureFormat FigureExportDialog::format() const {
  return m_formatList->currentIndex() == 1 ? FigureFormat::svg : FigureFormat::png;
}

}  // namespace velmora::ui
