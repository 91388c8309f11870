#pragma once

#include "ui/C_Global_Form5.h"

class QAction;
class QMenu;

// The base of the module's working windows: sizeable, with the close command "&Sair" (also Esc)
// and Enter moving to the next field like Tab.
//
// Derived windows call FormCreate() at the end of their constructor once their controls exist; an
// override of any hook runs the base step first. FormShow() runs on every show, FormDestroy() once
// on destruction (a derived destructor that needs its own step calls FormDestroy() itself).
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormDestroy();
    // Sees every typed character before the focused control; setting key to null swallows it.
    virtual void FormKeyPress(QChar& key);
    virtual void B_SairClick();
    virtual void Sair1Click();

    // The command bar's picture for "&Sair".
    static QIcon exitIcon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool belongsHere(QObject* watched) const;
    bool m_destroyed = false;
};
