#pragma once

#include <QDialog>

class QFrame;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

// The frame every module window shares: a white command bar across the top and the window's own
// controls below it. Fixed size and centred on the screen when shown.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
    ~TF_Global_Form5() override;

    QFrame* Panel_ToolBar = nullptr;     // white bar, 37 px high
    QWidget* Panel_TopToolBar = nullptr; // 5 px white spacer at the top of the bar
    QFrame* Panel_Separator_1 = nullptr; // 1 px separator at the left end of the button row
    QWidget* ToolBar1 = nullptr;         // the row of command buttons
    QFrame* Bevel_Panel = nullptr;       // line under the bar

    static constexpr int ToolBarHeight = 37;
    static constexpr int ButtonWidth = 70;
    static constexpr int ButtonHeight = 26;
    static constexpr int ButtonIconSize = 24;

    // Appends a command button (at least 70 x 26, caption beside its picture) to the end of ToolBar1.
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint);
    QToolButton* toolButton(const QString& name) const;

    // Where derived windows put their controls. contentLayout() creates a vertical layout on first
    // use; it is null when the derived window gave the area a layout of another kind.
    QWidget* contentArea() const { return m_contentArea; }
    QVBoxLayout* contentLayout();

protected:
    // Fixed frames keep the size they have when first shown; sizeable ones can be resized.
    void setSizeable(bool sizeable) { m_sizeable = sizeable; }
    bool isSizeable() const { return m_sizeable; }

    void showEvent(QShowEvent* event) override;

private:
    void centreOnScreen();

    QHBoxLayout* m_buttonRow = nullptr;
    QWidget* m_contentArea = nullptr;
    bool m_sizeable = false;
    bool m_placed = false;
};
