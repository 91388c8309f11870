/*
 * Drives DatasetModel over a db::Dataset filled in code and checks what a view would read from it:
 * formatted text, typed values, check states, colours and change signals. Tests change the dataset
 * directly or through the model's setData and then compare both sides. Between disableControls and
 * enableControls the model is expected to stay silent, and afterwards to catch up with one reset.
 * The text formatting cases need no model, and the lifetime case builds its own dataset because it
 * has to destroy it while the model is still alive.
 */
#include "db/Dataset.h"
#include "ui/DatasetModel.h"
#include "ui/GridRoles.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using db::Value;
using platform::DatasetModel;
using platform::GridColumn;

// Collects the model tester's complaints instead of aborting the run.
class ModelTestMessages {
public:
    // Qt's message handler is a plain function pointer with no room for an object, so the messages
    // live in a static list. It is cleared here because it would otherwise carry over from an
    // earlier collector; two collectors alive at once would share it.
    ModelTestMessages() { s_messages.clear(); m_previous = qInstallMessageHandler(&ModelTestMessages::handle); }
    ~ModelTestMessages() { qInstallMessageHandler(m_previous); }
    ModelTestMessages(const ModelTestMessages&) = delete;
    ModelTestMessages& operator=(const ModelTestMessages&) = delete;
    const QStringList& messages() const { return s_messages; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The category may be null, so it is tested before it is read. Messages from other
        // categories are dropped while the collector is installed; they are not passed on to the
        // previous handler.
        if (type != QtDebugMsg && context.category && QByteArray(context.category).startsWith("qt.modeltest"))
            s_messages << message;
    }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

// Row n holds order 101 + n, so tests can name rows by number. The dataset belongs to the fixture,
// which means models declared in a test body are gone before it is destroyed.
class DatasetModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names and kinds pair up by position, and the values in appendOrder must follow the same
        // order of seven fields.
        dataset.defineColumns({"SELECIONADO", "SEQUENCIAL_PEDIDO", "RAZAO_SOCIAL", "SITUACAO", "TOTAL_PESO",
                               "TOTAL_QTDE", "DATA_EMISSAO"},
                              {Value::Kind::Integer, Value::Kind::Integer, Value::Kind::Text, Value::Kind::Text,
                               Value::Kind::Number, Value::Kind::Number, Value::Kind::DateTime});
        appendOrder(101, "Mercado Azul", "F", 1234.5, 10, QDate(2024, 12, 31));
        appendOrder(102, "Padaria São João", "C", 99.999, 1234.6, QDate(2025, 1, 2));
        // The null weight, units and date let tests tell an empty cell from a zero.
        appendOrder(103, "Açougue Bom Preço", "F", Value(), Value(), Value());
    }

    void appendOrder(qint64 order, const char* name, const char* status, const Value& weight, const Value& units,
                     const Value& issued)
    {
        // The leading zero is SELECIONADO, so a new row starts unchecked.
        dataset.appendRow({qint64(0), order, name, status, weight, units, issued});
    }

    // The columns are listed in the dataset's field order, which is why tests can use 0, 1 and 2
    // as model columns directly. SITUACAO is at position 3 but hidden.
    static QList<GridColumn> columns()
    {
        return {GridColumn::check(QStringLiteral("SELECIONADO")),
                {QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido")},
                {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social")},
                GridColumn::hidden(QStringLiteral("SITUACAO")),
                {QStringLiteral("TOTAL_PESO"), QStringLiteral("Peso"), true, QStringLiteral("##,##0.00")},
                {QStringLiteral("TOTAL_QTDE"), QStringLiteral("Volumes"), true, QStringLiteral("##,##0")},
                {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), true, QStringLiteral("dd/mm/yyyy")}};
    }

    db::Dataset dataset;
};

struct FormatCase {
    Value value;
    const char* format;
    const char* expected;
};

TEST(DisplayText, FollowsBrazilianNumberAndDateFormats)
{
    // Edge cases to keep: -0.001 rounds to zero and must lose its sign, while 999.999 rounds up
    // and gains a separator. "#.##" prints no leading zero, and a section after the semicolon
    // formats negatives. A date without a date format shows its time when it is not exactly
    // midnight, so even one millisecond past gives 00:00:00.
    const FormatCase cases[] = {
        {1234.5, "##,##0.00", "1.234,50"},
        {1234.6, "##,##0", "1.235"},
        {Value(), "##,##0.00", ""},
        {-1234.5, "##,##0.00", "-1.234,50"},
        {0.0, "##,##0.00", "0,00"},
        {-0.001, "##,##0.00", "0,00"},
        {1234567.891, "##,##0.00", "1.234.567,89"},
        {999.999, "##,##0.00", "1.000,00"},
        {12.0, "000", "012"},
        {0.5, "#.##", ",5"},
        {2.0, "0.0#", "2,0"},
        {-3.0, "0.00;(0.00)", "(3,00)"},
        {qint64(1234), "##,##0", "1.234"},
        {qint64(42), "", "42"},
        {2.5, "", "2,5"},
        {QDateTime(QDate(2024, 12, 31), QTime(0, 0)), "dd/mm/yyyy", "31/12/2024"},
        {QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)), "dd/mm/yyyy hh:nn:ss", "05/03/2024 08:07:09"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "", "05/03/2024"},
        {QDateTime(QDate(2024, 3, 5), QTime(23, 59, 58, 999)), "", "05/03/2024 23:59:58"},
        {QDateTime(QDate(2024, 11, 30), QTime(0, 0, 0, 1)), "##,##0", "30/11/2024 00:00:00"},
        {QDateTime(QDate(999, 1, 2), QTime(0, 0)), "", "02/01/0999"},
        {QDateTime(QDate(12345, 6, 7), QTime(1, 2, 3)), "", "07/06/12345 01:02:03"},
        {QString("abc"), "##,##0", "abc"},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed format tells which case
    // failed.
    for (const FormatCase& row : cases)
        EXPECT_EQ(DatasetModel::displayText(row.value, QString::fromUtf8(row.format)), QString::fromUtf8(row.expected))
            << row.format << " -> " << row.expected;
}

TEST_F(DatasetModelTest, PassesTheModelTesterThroughEveryDatasetChange)
{
    // Declared first so that it is destroyed last; complaints raised while the tester and the
    // model are torn down are still collected.
    ModelTestMessages messages;
    DatasetModel model(dataset, columns());
    model.setColouring([](int, int) { return QColor(Qt::red); });
    // Warning mode sends failures through Qt's logging, where the collector picks them up; Fatal
    // mode would end the process at the first one.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

    // The steps cover an append, an edit from either side, a move of the current row, a batch with
    // controls disabled, an emptying, a change of columns and a close. The tester checks the model
    // as its signals arrive.
    appendOrder(104, "Novo", "F", 5.0, 1.0, QDate(2025, 2, 1));
    dataset.setValue(0, "TOTAL_PESO", 7.0);
    ASSERT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    dataset.setCurrentRow(2);
    dataset.disableControls();
    dataset.clearRows();
    appendOrder(201, "Depois", "F", 1.0, 1.0, Value());
    dataset.enableControls();
    dataset.clearRows();
    model.setIncludeRemainingFields(true);
    dataset.close();

    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(u'\n').toStdString();
}

TEST_F(DatasetModelTest, AnswersEveryRoleOfACell)
{
    DatasetModel model(dataset, columns());
    // The lower-case spelling is deliberate: field lookup must ignore case.
    const int weight = model.columnOf(QStringLiteral("total_peso"));
    const int units = model.columnOf(QStringLiteral("TOTAL_QTDE"));
    const int issued = model.columnOf(QStringLiteral("DATA_EMISSAO"));
    ASSERT_GE(weight, 0);

    EXPECT_EQ(model.headerData(weight, Qt::Horizontal).toString(), QStringLiteral("Peso"));
    EXPECT_EQ(model.index(0, weight).data().toString(), QStringLiteral("1.234,50"));
    // 1234.6 is rounded to 1.235 for display because the format has no decimals.
    EXPECT_EQ(model.index(1, units).data().toString(), QStringLiteral("1.235"));
    EXPECT_EQ(model.index(2, weight).data().toString(), QString());
    EXPECT_EQ(model.index(0, issued).data().toString(), QStringLiteral("31/12/2024"));

    // The typed role must return the stored number, not its text, or sorting and arithmetic would
    // work on "1.234,50".
    const QVariant typed = model.index(0, weight).data(platform::TypedValueRole);
    EXPECT_EQ(typed.typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(typed.toDouble(), 1234.5);
    EXPECT_EQ(model.index(0, 1).data(Qt::EditRole).typeId(), QMetaType::LongLong);
    EXPECT_EQ(model.index(0, issued).data(platform::TypedValueRole).typeId(), QMetaType::QDateTime);
    // A null field gives an invalid variant here, while the display role gives an empty string.
    EXPECT_FALSE(model.index(2, weight).data(platform::TypedValueRole).isValid());
    EXPECT_EQ(model.index(0, weight).data(platform::DisplayFormatRole).toString(), QStringLiteral("##,##0.00"));
    EXPECT_EQ(model.index(2, 1).data(platform::DatasetRowRole).toInt(), 2);
    // Neither column asks for an alignment in columns(), so these are the model's defaults: right
    // for a number, left for text.
    EXPECT_TRUE(model.index(0, weight).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_TRUE(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);

    // The check column shows a box, not the number behind it.
    EXPECT_FALSE(model.index(0, 0).data().isValid());
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    // An ordinary column must have neither the flag nor a check state, since a view draws a box
    // wherever a check state is valid.
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.index(0, 1).data(Qt::CheckStateRole).isValid());

    // Hidden columns stay readable by commands.
    const int status = model.columnOf(QStringLiteral("SITUACAO"));
    ASSERT_GE(status, 0);
    EXPECT_FALSE(model.column(status).visible);
    EXPECT_EQ(model.index(1, status).data().toString(), QStringLiteral("C"));
}

TEST_F(DatasetModelTest, CheckBoxEditsOnlyTheCachedRowAndPostsAtOnce)
{
    DatasetModel model(dataset, columns());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    ASSERT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    // Checking stores 1 in the row of the index; the neighbours prove that no other row was
    // written.
    EXPECT_EQ(dataset.value(0, "SELECIONADO").toInt(), 0);
    EXPECT_EQ(dataset.value(1, "SELECIONADO").toInt(), 1);
    EXPECT_EQ(dataset.value(2, "SELECIONADO").toInt(), 0);
    EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    ASSERT_EQ(changed.count(), 1);
    // The first signal argument is the top-left index, so the notice is tied to row 1.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);

    ASSERT_TRUE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(dataset.value(1, "SELECIONADO").toInt(), 0);

    // Nothing else is editable.
    EXPECT_FALSE(model.setData(model.index(1, 2), QStringLiteral("X"), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(1, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(dataset.value(1, "RAZAO_SOCIAL").toString(), QStringLiteral("Padaria São João"));
}

TEST_F(DatasetModelTest, FollowsTheDatasetAndWaitsWhileItsControlsAreDisabled)
{
    DatasetModel model(dataset, columns());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The reset spy listens from the start, so the single reset counted at the end also proves
    // that the append was reported as an insertion instead.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    appendOrder(104, "Novo", "F", 5.0, 1.0, Value());
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);

    dataset.disableControls();
    dataset.setValue(0, "SELECIONADO", qint64(1));
    dataset.clearRows();
    // Still the old rows until the dataset speaks again; reading them must not fail.
    EXPECT_EQ(model.rowCount(), 4);
    // The model still counts four rows although the dataset has none, so row 3 has nothing behind
    // it and reads as empty text.
    EXPECT_EQ(model.index(3, 1).data().toString(), QString());
    EXPECT_EQ(changed.count(), 0);
    appendOrder(301, "Único", "F", 1.0, 1.0, Value());
    dataset.enableControls();

    // One reset stands for the edit, the clearing and the append together, taking the row count
    // from 4 to 1.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("301"));
}

TEST_F(DatasetModelTest, ColoursCellsThroughTheCallbackAndAddsRemainingFields)
{
    DatasetModel model(dataset, columns());
    const int status = dataset.columnIndex(QStringLiteral("SITUACAO"));
    // An empty optional means no colour, so the foreground role stays invalid and the view keeps
    // its own.
    model.setColouring([&](int row, int) -> std::optional<QColor> {
        if (dataset.value(row, status).toString() == QLatin1String("C"))
            return QColor(Qt::red);
        return std::nullopt;
    });
    EXPECT_FALSE(model.index(0, 2).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(qvariant_cast<QBrush>(model.index(1, 2).data(Qt::ForegroundRole)).color(), QColor(Qt::red));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    dataset.setValue(0, status, QStringLiteral("C"));
    ASSERT_EQ(changed.count(), 1);
    // The whole row is repainted: any of its cells may depend on the changed field.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().column(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().column(), model.columnCount() - 1);

    EXPECT_EQ(model.columnCount(), 7);
    // One field is named and the others are added behind it, which is why the order column must
    // have an index above 0. Added fields start hidden but keep their typed values.
    DatasetModel few(dataset, {{QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Cliente")}});
    few.setIncludeRemainingFields(true);
    EXPECT_EQ(few.columnCount(), dataset.columnCount());
    const int order = few.columnOf(QStringLiteral("SEQUENCIAL_PEDIDO"));
    ASSERT_GT(order, 0);
    EXPECT_FALSE(few.column(order).visible);
    EXPECT_EQ(few.index(2, order).data(platform::TypedValueRole).toLongLong(), 103);
}

TEST(DatasetModelLifetime, SurvivesItsDataset)
{
    // Held by pointer so that the dataset can be destroyed before the model, against the usual
    // order of locals.
    auto dataset = std::make_unique<db::Dataset>();
    dataset->defineColumns({"A"}, {Value::Kind::Integer});
    dataset->appendRow({qint64(1)});
    DatasetModel model(*dataset, {{QStringLiteral("A"), QStringLiteral("A")}});
    ASSERT_EQ(model.rowCount(), 1);
    dataset.reset();
    // With its dataset gone the model must report no rows and a null dataset, not follow a
    // dangling reference.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.dataset(), nullptr);
}

} // namespace
