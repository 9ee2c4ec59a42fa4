/*
 * Builds a frameless modal path dialog: a raised panel fills the dialog and holds two labelled
 * edits for source and target above a right-aligned row of OK, which accepts, and Cancel, which
 * rejects.
 */
#include "gui/pathform.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>

#include "gui/widgets.h"

namespace corvane::gui {

PathForm::PathForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("PathForm"));
    setModal(true);

    // Without a window frame the box needs an edge of its own to stand out from the window.
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(2);
    auto* outer = new QVBoxLayout(this);
    // Zero outer margins let the frame reach the dialog's edges, so the frame line is the dialog's
    // only border.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 12, 12, 12);
    m_source = AddLabeledEdit(layout, QStringLiteral("Edit1"), QStringLiteral("Data Source"));
    m_target = AddLabeledEdit(layout, QStringLiteral("Edit2"), QStringLiteral("DataTarget"));

    auto* buttons = new QHBoxLayout;
    // The stretch pushes both buttons to the right.
    buttons->addStretch();
    // Created without a parent; adding their layout to the frame's layout gives them one.
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("OkButton"));
    // As the default button, OK is triggered by Return in either edit.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(480);
}

}  // namespace corvane::gui
