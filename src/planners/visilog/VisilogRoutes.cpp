/*
 * Turns the reply text into checked routes in one pass: size limits first, then the JSON parse,
 * then each route, then each of its orders. Values go through a small set of converters that
 * accept numbers or digit text, and a value that cannot be used stops the reading with an error
 * naming its route or order. The exception is the route code of an order, whose problem is kept as
 * text beside the order. The result is handed back only after the whole reply has passed, so a
 * caller does not see half a list.
 */
#include "planners/visilog/VisilogRoutes.h"

#include "core/Error.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// Order numbers and route codes are database keys held as doubles: beyond this they lose digits.
constexpr qint64 kLargestKey = 999'999'999'999'999LL;
// Far beyond any route, and small enough that a position stays an integer column value.
constexpr qint64 kLargestSequence = 1'000'000'000LL;

// The value must be a JSON string: get_ref throws the JSON library's own type error for other
// kinds, so callers test is_string first.
QString textOf(const Json& value) { return QString::fromStdString(value.get_ref<const std::string&>()); }

// Keeps a long value from filling a message: 41 characters become the first 40 plus three dots,
// while 40 stay as they are.
QString shortened(const QString& text)
{
    return text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
}

// A value as a message shows it; containers are only named, so nothing deep is ever written out.
QString shown(const Json& value)
{
    if (value.is_string())
        return u'"' + shortened(textOf(value)) + u'"';
    if (value.is_object())
        return QStringLiteral("um objeto");
    if (value.is_array())
        return QStringLiteral("uma lista");
    // Only numbers, booleans and null get here, so dump writes one short scalar.
    return shortened(QString::fromStdString(value.dump()));
}

// A whole number, as a JSON number or as text holding only digits ("90021" counts as 90021).
std::optional<qint64> wholeNumber(const Json& value, qint64 largest)
{
    // This test must come before the signed one, because the library counts unsigned numbers as
    // integers too. Read as signed, 18446744073709551615 would turn into -1 and pass the range
    // check.
    if (value.is_number_unsigned()) {
        const std::uint64_t number = value.get<std::uint64_t>();
        return number <= std::uint64_t(largest) ? std::optional<qint64>(qint64(number)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const std::int64_t number = value.get<std::int64_t>();
        return number >= -largest && number <= largest ? std::optional<qint64>(number) : std::nullopt;
    }
    // A float counts when it has no fraction: 90021.0 gives 90021 and 90021.5 gives nothing. The
    // range is checked before the cast, since converting a double that does not fit the integer is
    // undefined.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > double(largest))
            return std::nullopt;
        return qint64(number);
    }
    if (!value.is_string())
        return std::nullopt;
    const QString text = textOf(value).trimmed();
    const bool negative = text.startsWith(u'-');
    // Skips one leading sign, so "-12" and "+12" both leave "12" to be checked. A sign alone
    // leaves nothing and is refused.
    const QStringView digits = QStringView(text).mid(negative || text.startsWith(u'+') ? 1 : 0);
    // Eighteen digits always fit in 64 bits, so the conversion below cannot overflow. Leading
    // zeros count towards the eighteen.
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    // Compares with the ASCII digits only, so decimals, exponents, inner blanks and digits of
    // other scripts are refused.
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qint64 number = digits.toLongLong();
    if (number > largest)
        return std::nullopt;
    return negative ? -number : number;
}

// ROT_CODROTA only names the route in messages: any scalar is taken as its text.
QString routeCode(const Json& route)
{
    const auto code = route.find("ROT_CODROTA");
    if (code == route.end() || code->is_null() || code->is_structured())
        return {};
    QString text = code->is_string() ? textOf(*code) : QString::fromStdString(code->dump());
    return text.remove(QChar(0));
}

// The index counts from 0 and the message from 1: index 0 without a code reads "1ª rota".
QString routeName(qsizetype index, const QString& code)
{
    return code.isEmpty() ? QStringLiteral("%1ª rota").arg(index + 1) : QStringLiteral("rota %1").arg(shortened(code));
}

VisilogOrder readOrder(const Json& value, qsizetype index, qsizetype count, const QString& route)
{
    // Until PED_DOC has been read the order can only be named by its place in the route; later
    // messages use its number.
    const QString ordinal = QStringLiteral("%1º pedido da %2").arg(index + 1).arg(route);
    if (!value.is_object())
        throw norva::Error(QStringLiteral("O %1 não é um objeto.").arg(ordinal));
    VisilogOrder order;
    const auto doc = value.find("PED_DOC");
    if (doc == value.end())
        throw norva::Error(QStringLiteral("O %1 não tem o campo PED_DOC.").arg(ordinal));
    const std::optional<qint64> pedido = wholeNumber(*doc, kLargestKey);
    // Both texts go in through one arg call, so a "%1" inside the quoted value is not taken for a
    // placeholder.
    if (!pedido)
        throw norva::Error(QStringLiteral("O campo PED_DOC do %1 não é um número de pedido: %2.").arg(ordinal, shown(*doc)));
    // Exact, because kLargestKey has 15 digits and a double holds whole numbers of that size
    // without loss.
    order.pedido = double(*pedido);
    const QString name = QStringLiteral("pedido %1 da %2").arg(*pedido).arg(route);

    const auto seq = value.find("PED_ROTA_SEQ");
    if (seq == value.end())
        throw norva::Error(QStringLiteral("O %1 não tem o campo PED_ROTA_SEQ.").arg(name));
    const std::optional<qint64> sequencia = wholeNumber(*seq, kLargestSequence);
    if (!sequencia)
        throw norva::Error(QStringLiteral("O campo PED_ROTA_SEQ do %1 não é uma sequência válida: %2.").arg(name, shown(*seq)));
    order.sequencia = *sequencia;
    // The route's sequence reversed: the last order delivered is the first loaded.
    const qint64 posicao = qint64(count) - order.sequencia + 1;
    // The position is worked out in 64 bits and checked before it is narrowed to int. With 3
    // orders, sequence 1 gives position 3 and sequence 3 gives position 1.
    if (posicao < std::numeric_limits<int>::min() || posicao > std::numeric_limits<int>::max())
        throw norva::Error(QStringLiteral("A sequência do %1 está fora do intervalo aceito.").arg(name));
    order.posicao = int(posicao);

    const auto rota = value.find("PED_ROTA");
    if (rota == value.end() || rota->is_null()) {
        order.codigoRotaProblema = QStringLiteral("O %1 não tem o campo PED_ROTA.").arg(name);
    } else {
        // An unreadable code leaves the optional empty and fills the problem text instead of
        // throwing, so one of the two is set for each order returned.
        order.codigoRota = wholeNumber(*rota, kLargestKey);
        if (!order.codigoRota)
            order.codigoRotaProblema =
                QStringLiteral("O campo PED_ROTA do %1 não é um código de rota: %2.").arg(name, shown(*rota));
    }
    return order;
}

VisilogRoute readRoute(const Json& value, qsizetype index)
{
    if (!value.is_object())
        throw norva::Error(QStringLiteral("A %1ª rota do retorno do Visilog não é um objeto.").arg(index + 1));
    VisilogRoute route;
    // Read before the checks below so that their messages can name the route.
    route.codigoRota = routeCode(value);
    const QString name = routeName(index, route.codigoRota);

    const auto plate = value.find("ROT_PLACA");
    if (plate == value.end())
        throw norva::Error(QStringLiteral("A %1 não tem o campo ROT_PLACA.").arg(name));
    // A null plate is refused here as well; only an empty text marks a route without plate.
    if (!plate->is_string())
        throw norva::Error(QStringLiteral("O campo ROT_PLACA da %1 não é um texto: %2.").arg(name, shown(*plate)));
    route.placa = textOf(*plate);
    // The database would cut the plate at a NUL and find another vehicle.
    if (route.placa.contains(QChar(0)))
        throw norva::Error(QStringLiteral("O campo ROT_PLACA da %1 contém um caractere nulo.").arg(name));
    // A route without plate is recorded and skipped: its orders are never read.
    if (route.placa.isEmpty())
        return route;

    const auto list = value.find("ROT_LISTPED");
    // A missing or null list means a route without orders, while a value of another kind is an
    // error.
    if (list == value.end() || list->is_null())
        return route;
    if (!list->is_array())
        throw norva::Error(QStringLiteral("O campo ROT_LISTPED da %1 não é uma lista de pedidos: %2.").arg(name, shown(*list)));
    // Each order needs the full count for its loading position, so it is taken from the list and
    // not from the orders read so far.
    const qsizetype count = qsizetype(list->size());
    route.pedidos.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        route.pedidos.append(readOrder((*list)[size_t(i)], i, count, name));
    return route;
}

} // namespace

std::optional<VisilogRoutes> VisilogRoutes::read(const QString& arquivoJSon, qint64 maximumBytes)
{
    const QString tooLarge = QStringLiteral("O retorno do Visilog passa de %1 bytes.").arg(maximumBytes);
    // UTF-8 never takes fewer bytes than UTF-16 code units: a text too long in units is too large.
    if (arquivoJSon.size() > maximumBytes)
        throw norva::Error(tooLarge);
    const QByteArray text = arquivoJSon.toUtf8();
    // The exact check, needed because accented letters take more bytes than units: "ç" is one unit
    // and two bytes.
    if (text.size() > maximumBytes)
        throw norva::Error(tooLarge);

    // The last argument turns parse exceptions off; a syntax error gives a discarded value, which
    // becomes the empty result.
    const Json document = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    if (!document.is_array())
        throw norva::Error(QStringLiteral("O retorno do Visilog não é uma lista de rotas: %1.").arg(shown(document)));
    VisilogRoutes routes;
    routes.m_rotas.reserve(qsizetype(document.size()));
    for (size_t i = 0; i < document.size(); ++i)
        routes.m_rotas.append(readRoute(document[i], qsizetype(i)));
    return routes;
}

QList<qint64> VisilogRoutes::pedidos() const
{
    // Routes without plate add nothing, as their lists stayed empty. Numbers keep the reply's
    // order, and one that occurs twice is listed twice.
    QList<qint64> numbers;
    for (const VisilogRoute& route : m_rotas)
        for (const VisilogOrder& order : route.pedidos)
            numbers.append(qint64(order.pedido));
    return numbers;
}
