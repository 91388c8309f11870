/*
 * Holds the option catalogue and the command registry of the command line and turns option texts
 * into checked values. Commands enter the registry through registerCommand and are found again by
 * exact name. The Context getters build on one another: required() refuses an absent or empty
 * option, and the typed getters pass its text to keyOf, keysOf or dateOf. Those parsers report bad
 * text through an empty or invalid result, which the getters turn into a UsageError naming the
 * option. A company that is not listed for the user ends in an Abort instead, after its message is
 * written.
 */
#include "cli/CliCommand.h"

#include "db/Query.h"
#include "core/Error.h"

#include <algorithm>
#include <limits>

namespace cli {

namespace {

// Each entry gives the names of an option, the kind of value it takes, the placeholder and the
// help text. The list is built on first use and never changes, so pointers into it stay good while
// the program runs.
const QList<OptionDeclaration>& catalogue()
{
    static const QList<OptionDeclaration> all = {
        {{QStringLiteral("db")}, ValueKind::Text, QStringLiteral("CONNINFO"), QStringLiteral("conexão com o banco de dados (parâmetros do libpq)")},
        {{QStringLiteral("yes")}, ValueKind::None, {}, QStringLiteral("responde Sim às perguntas")},
        {{QStringLiteral("help"), QStringLiteral("h")}, ValueKind::None, {}, QStringLiteral("mostra o uso e termina")},
        {{QStringLiteral("company")}, ValueKind::Key, QStringLiteral("N"), QStringLiteral("código da empresa")},
        {{QStringLiteral("from")}, ValueKind::Date, QStringLiteral("DD/MM/AAAA"), QStringLiteral("primeiro dia do período")},
        {{QStringLiteral("to")}, ValueKind::Date, QStringLiteral("DD/MM/AAAA"), QStringLiteral("último dia do período")},
        {{QStringLiteral("orders")}, ValueKind::KeyList, QStringLiteral("A,B,..."), QStringLiteral("pedidos, separados por vírgula")},
        {{QStringLiteral("all")}, ValueKind::None, {}, QStringLiteral("todos: os pedidos pendentes do período ou os veículos ativos")},
        {{QStringLiteral("tab")}, ValueKind::Text, QStringLiteral("LISTA"), QStringLiteral("pendentes, inconsistentes ou enviados")},
        {{QStringLiteral("products")}, ValueKind::Text, QStringLiteral("F:G,..."), QStringLiteral("grupos de produtos, pares família:grupo")},
        {{QStringLiteral("vehicles")}, ValueKind::Text, QStringLiteral("V1,V2,..."), QStringLiteral("veículos: placas (ou códigos, em monitor)")},
        {{QStringLiteral("customers")}, ValueKind::None, {}, QStringLiteral("clientes dos pedidos do período")},
        {{QStringLiteral("preview")}, ValueKind::None, {}, QStringLiteral("mostra o que a importação faria, sem gravar nada")},
        {{QStringLiteral("romaneio")}, ValueKind::Key, QStringLiteral("M"), QStringLiteral("romaneio (carga)")},
        {{QStringLiteral("return")}, ValueKind::Key, QStringLiteral("ID"), QStringLiteral("retorno importado")},
        {{QStringLiteral("picture")}, ValueKind::Text, QStringLiteral("ARQUIVO.png"), QStringLiteral("arquivo da imagem da rota")},
        {{QStringLiteral("cnpj")}, ValueKind::Text, QStringLiteral("DOCUMENTO"), QStringLiteral("CNPJ ou CPF do contribuinte")},
        {{QStringLiteral("uf")}, ValueKind::Text, QStringLiteral("UF"), QStringLiteral("estado da inscrição")},
    };
    return all;
}

// The list lives inside the function so that it is created by the first call, even when that call
// comes from a static initialiser in another source.
QList<Command>& registry()
{
    static QList<Command> all;
    return all;
}

} // namespace

// Names are compared exactly and without leading dashes; "h" and "help" lead to the same entry.
// Null means the option is not declared.
const OptionDeclaration* declaredOption(const QString& name)
{
    for (const OptionDeclaration& declared : catalogue())
        if (declared.names.contains(name))
            return &declared;
    return nullptr;
}

const QStringList& globalOptions()
{
    static const QStringList names = {QStringLiteral("db"), QStringLiteral("yes"), QStringLiteral("help")};
    return names;
}

// Reads a positive whole number, ignoring blanks around it: " 42 " gives 42, while an empty text,
// "-1", "+5", "4 2" and "0" give nothing.
std::optional<qint64> keyOf(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        // Compares with the plain digits 0 to 9, because QChar::isDigit would also let through
        // digits of other scripts, which the subtraction below would turn into wrong values.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. With 922337203685477580
        // read so far, a 7 still fits and gives the largest qint64, but for an 8 the bound drops
        // to 922337203685477579 and the text is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // Only digits get this far, so this catches zero, also when written as "000".
    if (value <= 0)
        return std::nullopt;
    return value;
}

// One bad part refuses the whole list, so no key is dropped unnoticed. "10, 20" gives 10 and 20;
// "10,,20" and "10," fail on their empty part. Order and duplicates are kept as typed.
std::optional<QList<qint64>> keysOf(QStringView text)
{
    QList<qint64> keys;
    for (const QStringView part : text.split(u',')) {
        const std::optional<qint64> key = keyOf(part);
        if (!key)
            return std::nullopt;
        keys.append(*key);
    }
    return keys;
}

// A text that does not fit the pattern or names no real day, such as 31/02/2024, gives an invalid
// QDate; callers must test isValid().
QDate dateOf(const QString& text) { return QDate::fromString(text, QStringLiteral("dd/MM/yyyy")); }

// An option given with empty text counts as missing, so the typed getters below never see an empty
// string.
QString Context::required(const QString& name) const
{
    const QString value = options.value(name);
    if (value.isEmpty())
        throw UsageError{QStringLiteral("falta a opção --%1").arg(name)};
    return value;
}

qint64 Context::key(const QString& name) const
{
    // The view passed to keyOf looks into the temporary string from required(), which lives to the
    // end of this statement; the result is a plain number and keeps no reference to it.
    const std::optional<qint64> code = keyOf(required(name));
    if (!code)
        throw UsageError{QStringLiteral("--%1 deve ser um número inteiro positivo").arg(name)};
    return *code;
}

QList<qint64> Context::keys(const QString& name) const
{
    const std::optional<QList<qint64>> codes = keysOf(required(name));
    if (!codes)
        throw UsageError{QStringLiteral("--%1 deve listar números inteiros positivos separados por vírgula").arg(name)};
    return *codes;
}

// Adds the database check to company(), so it needs a working session and can end in an Abort as
// well as a usage error.
qint64 Context::listedCompany() const
{
    const qint64 code = company();
    requireListedCompany(*this, code);
    return code;
}

QDate Context::date(const QString& name) const
{
    const QDate day = dateOf(required(name));
    if (!day.isValid())
        throw UsageError{QStringLiteral("--%1 deve estar no formato DD/MM/AAAA").arg(name)};
    return day;
}

// No --tab means Pendentes, and upper or lower case does not matter. With inconsistentesOffered
// false, "inconsistentes" is refused like an unknown word, and the message leaves it out of the
// choices.
OrderTab tabOf(const Context& context, bool inconsistentesOffered)
{
    const QString tab = context.option(QStringLiteral("tab")).toLower();
    if (tab.isEmpty() || tab == QLatin1String("pendentes"))
        return OrderTab::Pendentes;
    if (tab == QLatin1String("enviados"))
        return OrderTab::Enviados;
    if (inconsistentesOffered && tab == QLatin1String("inconsistentes"))
        return OrderTab::Inconsistentes;
    throw UsageError{inconsistentesOffered ? QStringLiteral("--tab deve ser pendentes, inconsistentes ou enviados")
                                           : QStringLiteral("--tab deve ser pendentes ou enviados")};
}

QString singleLine(QString text)
{
    // The pair \r\n goes first so that a Windows line end becomes one space; replaced singly it
    // would leave two.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
}

// Returns quietly when the company exists and the permission function grants it. Otherwise it
// writes the reason to context.err and then throws, since the Abort is given no text of its own.
void requireListedCompany(const Context& context, qint64 company)
{
    // The same companies the window's company list offers: existing and permitted to this user.
    db::Query listed(context.session, QStringLiteral("SELECT 1 FROM NORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :empresa\n"
                                                     "   AND NORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"));
    listed.bind(QStringLiteral("empresa"), company);
    listed.open();
    if (listed.isEmpty()) {
        context.err << "erro: A empresa " << company
                    << " não está na lista de empresas do usuário." << Qt::endl;
        throw norva::Abort();
    }
}

// Inserting can move the stored commands, so pointers from findCommand are to be taken only after
// registration is over. A second command of the same name would land before the first and be the
// one found.
void registerCommand(const Command& command)
{
    QList<Command>& all = registry();
    // Sorted by name: the usage lists them the same way whatever order the program's parts start in.
    all.insert(std::lower_bound(all.begin(), all.end(), command,
                                [](const Command& a, const Command& b) { return a.name < b.name; }),
               command);
}

const QList<Command>& commands() { return registry(); }

// The name must match exactly, including case. The pointer refers into the registry, and null
// means there is no such command.
const Command* findCommand(const QString& name)
{
    for (const Command& command : registry())
        if (command.name == name)
            return &command;
    return nullptr;
}

} // namespace cli
