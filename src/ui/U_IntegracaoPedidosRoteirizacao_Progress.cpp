/*
 * Puts a centred label above a thin progress bar and lets a long operation drive both through the
 * platform::Progress interface. The setters only change the two child widgets; refresh() then
 * brings the change to the screen while the operation still holds the thread. Set the maximum
 * before the positions, because QProgressBar ignores a value outside its range.
 */
#include "ui/U_IntegracaoPedidosRoteirizacao_Progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

TProgressPanel::TProgressPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlProgressBar"));
    setFrameShape(QFrame::StyledPanel);

    cxLblProgressBar = new QLabel(QStringLiteral("..."), this);
    cxLblProgressBar->setObjectName(QStringLiteral("cxLblProgressBar"));
    cxLblProgressBar->setAlignment(Qt::AlignCenter);

    cxProgressBar = new QProgressBar(this);
    cxProgressBar->setObjectName(QStringLiteral("cxProgressBar"));
    cxProgressBar->setRange(0, 100);
    cxProgressBar->setValue(0);
    cxProgressBar->setTextVisible(false);
    cxProgressBar->setFixedHeight(16);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(cxLblProgressBar);
    layout->addWidget(cxProgressBar);
}

void TProgressPanel::showPanel() { show(); }

void TProgressPanel::hidePanel() { hide(); }

// A negative maximum becomes 0. With the minimum also 0, QProgressBar shows a busy indicator
// instead of a share done.
void TProgressPanel::setMaximum(int maximum) { cxProgressBar->setMaximum(std::max(maximum, 0)); }

void TProgressPanel::setPosition(int position) { cxProgressBar->setValue(position); }

void TProgressPanel::setLabel(const QString& text) { cxLblProgressBar->setText(text); }

void TProgressPanel::refresh()
{
    // repaint() draws at once, whereas update() would wait for the event loop.
    if (QWidget* top = window())
        top->repaint();
    platform::processPendingEvents();
}
