/*
 * Shows the bytes of a return file as text and can write the same bytes to a file the user picks.
 * The decoded text is for reading only: saving goes back to the stored bytes, so neither decoding
 * nor the editor's line handling can alter the copy.
 */
#include "ui/U_VisualizarArquivoRetorno.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "formats/TextEncoding.h"
#include "ui/CommandRunner.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

// Only the last part of the file name is kept, so "in/ret.txt" appears in the title and is offered
// for saving as "ret.txt". The dialogs object is held by reference and must outlive this window.
TF_VisualizarArquivoRetorno::TF_VisualizarArquivoRetorno(const QByteArray& bytes, const QString& fileName,
                                                         platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_bytes(bytes), m_fileName(QFileInfo(fileName).fileName()), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("F_VisualizarArquivoRetorno"));
    setWindowTitle(QStringLiteral("Arquivo de Retorno - ") + m_fileName);
    resize(1000, 600);

    memArquivo = new QPlainTextEdit(this);
    memArquivo->setObjectName(QStringLiteral("memArquivo"));
    memArquivo->setReadOnly(true);
    // Together with the fixed-width font this keeps each record on one line and character
    // positions aligned between lines.
    memArquivo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memArquivo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memArquivo->setPlainText(platform::fromWindows1252(m_bytes));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Fechar"));
    btnSalvarComo = buttons->addButton(QStringLiteral("&Salvar como…"), QDialogButtonBox::ActionRole);
    btnSalvarComo->setObjectName(QStringLiteral("btnSalvarComo"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnSalvarComo, &QPushButton::clicked, this, [this] { norva::runCommand([this] { SalvarComo(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memArquivo, 1);
    layout->addWidget(buttons);
}

void TF_VisualizarArquivoRetorno::SalvarComo()
{
    const QString path = m_dialogs.saveFileNamed(QStringLiteral("Salvar arquivo de retorno"),
                                                 QStringLiteral("Arquivos de Texto (*.txt)|*.TXT|Todos os arquivos (*.*)|*.*"),
                                                 QString(), m_fileName);
    // An empty path means no file was chosen, so nothing is written.
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) && !m_dialogs.question(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")))
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    // The steps stop at the first failure. A short write counts as one, as the number of bytes
    // written must equal the full size.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_bytes) != m_bytes.size() || !file.commit())
        throw norva::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
}
