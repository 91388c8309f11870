#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
namespace platform {
class Dialogs;
}

// A stored return file read in the module itself, for desktops without a program for its type: the
// original bytes shown read-only as windows-1252 text in a fixed-width type, and saved as they are
// with "Salvar como…".
class TF_VisualizarArquivoRetorno : public QDialog {
    Q_OBJECT
public:
    TF_VisualizarArquivoRetorno(const QByteArray& bytes, const QString& fileName, platform::Dialogs& dialogs,
                                QWidget* parent = nullptr);

    // Asks for a name (offering the stored one) and writes the original bytes there.
    void SalvarComo();

    QPlainTextEdit* memArquivo = nullptr;
    QPushButton* btnSalvarComo = nullptr;

private:
    QByteArray m_bytes;
    QString m_fileName;
    platform::Dialogs& m_dialogs;
};
