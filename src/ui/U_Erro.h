#pragma once

#include <QDialog>
#include <QString>

#include <exception>
#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The module-wide error window: shows the host's wording of an error and keeps the raw text as
// technical information the user can copy. Errors of the online accounting list their
// inconsistencies instead.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    QPlainTextEdit* Memo1 = nullptr;
    QString sMensagemTecnica;
    QToolButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    // The handler of every error no command handled; uses only the error's message.
    void Translate(QObject* sender, const std::exception& e);
    void Copiarinformaestcnicas1Click();
    void SpeedButton1Click();

    // Shows a window of the error handler modally; tests replace it so that nothing blocks.
    static std::function<int(QDialog&)> execHook;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showTranslated(const QString& message);
    void listAccountingInconsistencies();
};
