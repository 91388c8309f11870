#pragma once

#include <QString>

// The parsed answer of one registration query; every field is text, empty when absent.
struct TXMLCadastro {
    QString XML;              // the whole answer as the document manager sent it
    QString SituacaoRetorno;  // cStat: "111" one registration, "112" several
    QString MotivoRetorno;    // xMotivo, or why there is no usable answer
    QString SituacaoCadastro; // cSit: "1" active
    QString Nome;
    QString Fantasia;
    QString CNPJ;
    QString IE;
    QString Endereco;
    QString Numero;
    QString Bairro;
    QString Cidade;
    QString CEP;
    QString UF;
    QString RegimeApuracao;
    QString CNAE;

    void clear() { *this = TXMLCadastro(); }
};
