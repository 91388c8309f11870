#pragma once

#include "core/Progress.h"

#include <QFrame>

class QLabel;
class QProgressBar;

// The progress panel across the bottom of the routing console: a bar and a centred label, hidden
// except while a long operation drives it.
class TProgressPanel : public QFrame, public platform::Progress {
    Q_OBJECT
public:
    explicit TProgressPanel(QWidget* parent = nullptr);

    QProgressBar* cxProgressBar = nullptr;
    QLabel* cxLblProgressBar = nullptr;

    void showPanel() override;
    void hidePanel() override;
    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void setLabel(const QString& text) override;
    void refresh() override;
};
