/*
 * Checks the two steps from exported workbooks to routes. The folder tests write order and
 * customer workbooks into a temporary folder and look at which orders readOrderFolder takes for a
 * period and which problems it reports. The planning tests skip the files: they give orders and
 * vehicles straight to plan and compare the routes, partly through their JSON text.
 */
#include "VisilogWorkbookSupport.h"
#include "support/FolderFiles.h"

#include "VisilogPlanner.h"
#include "VisilogWorkbooks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using visilog_service::PlannedOrder;
using visilog_test::OrderRow;

// Day first, with December 2026 as the default month, which matches the stamps in most workbook
// names here.
QDate day(int d, int m = 12) { return QDate(2026, m, d); }

class VisilogOrderFolderTest : public testsupport::FolderTest {
protected:
    // Returns the order numbers in the sequence the reader gives them, so comparisons also fix
    // that order. Pass problems to get the reader's messages too.
    QList<qint64> numbersIn(const QDate& first, const QDate& last, QStringList* problems = nullptr) const
    {
        const auto read = visilog_service::readOrderFolder(m_folder.path(), first, last);
        if (problems)
            *problems = read.problems;
        QList<qint64> numbers;
        for (const PlannedOrder& order : read.orders)
            numbers << order.number;
        return numbers;
    }
};

TEST_F(VisilogOrderFolderTest, PeriodKeepsTheLatestWorkbooksDayOfEachOrder)
{
    // Spreadsheet serial dates count days from 30/12/1899, so 10/12/2026 becomes 46366.
    const double serialOf10th = QDate(1899, 12, 30).daysTo(day(10));
    // Order 90031 is on day 5 here and on day 20 in the 09:00 workbook. The later workbook
    // decides, so the order leaves the period 1 to 14 instead of appearing twice.
    visilog_test::writeOrderWorkbook(pathOf("PED01122026_080000.xls"),
                                     {{"90031", "1001", "Campinas", 10, day(5)},
                                      {"90032", "1002", "Campinas", 10, {}}, // the workbook's day
                                      {"90033", "1003", "Santos", 10, day(20)}});
    visilog_test::writeOrderWorkbook(pathOf("PED01122026_090000.xls"),
                                     {{"90031", "1001", "Campinas", 10, day(20)},
                                      {"90034", "1004", "Santos", 10, {}, serialOf10th}});
    // By stamp 10/11 comes before 02/12, although its name sorts after.
    visilog_test::writeOrderWorkbook(pathOf("PED10112026.xls"), {{"90035", "1005", "Santos", 10, day(20)}});
    visilog_test::writeOrderWorkbook(pathOf("PED02122026.xls"), {{"90035", "1005", "Santos", 10, day(14)}});
    testsupport::putFile(pathOf("PED03122026.xls"), "not a workbook");

    struct PeriodCase {
        QDate first;
        QDate last;
        QList<qint64> expected;
    };
    // Both ends belong to the period: 90032 takes day 1 from its workbook's name and 90035 falls
    // on day 14. A period whose end comes before its start gives no orders.
    const PeriodCase cases[] = {
        {day(1), day(14), {90032, 90034, 90035}},
        {day(1), day(1), {90032}},
        {day(15), day(31), {90031, 90033}},
        {day(14), day(1), {}},
    };
    for (const PeriodCase& c : cases) {
        QStringList problems;
        EXPECT_EQ(numbersIn(c.first, c.last, &problems), c.expected) << qPrintable(c.first.toString() + " " + c.last.toString());
        // The damaged file is reported once whatever the period, and does not stop the other
        // workbooks from being read.
        ASSERT_EQ(problems.size(), 1);
        EXPECT_TRUE(problems[0].contains(QStringLiteral("PED03122026.xls")));
    }
}

TEST_F(VisilogOrderFolderTest, UnreadableRowsAreLeftOutAndCityComesFromTheCustomerWorkbook)
{
    // Order 90041 has no city, so it gets Campinas through customer 1001. The blank line is passed
    // over silently. The three problems are the number with a letter, the negative weight and the
    // workbook without a date in its name.
    visilog_test::writeOrderWorkbook(pathOf("PED01122026.xls"),
                                     {{"90041", "1001", "", 10, {}},
                                      {"", "", "", 0, {}}, // blank line
                                      {"9004A", "1002", "Santos", 10, {}},
                                      {"90043", "1003", "Santos", -5, {}}});
    visilog_test::writeOrderWorkbook(pathOf("PEDsemdata.xls"), {{"90044", "1004", "Santos", 10, {}}});
    visilog_test::writeCustomerWorkbook(pathOf("CLI01122026_070000.xls"), {{"1001", "Campinas"}});

    const auto read = visilog_service::readOrderFolder(m_folder.path(), day(1), day(31));
    ASSERT_EQ(read.orders.size(), 1);
    EXPECT_EQ(read.orders[0].number, 90041);
    EXPECT_EQ(read.orders[0].city, QStringLiteral("Campinas"));
    EXPECT_EQ(read.problems.size(), 3) << qPrintable(read.problems.join(u'\n'));
}

TEST(VisilogPlanning, FillsVehiclesByCapacityPerDayAndCity)
{
    // On day 2 the three spellings of Campinas form one group. 600 + 500 fit the largest vehicle,
    // but another 2000 would make 3100, above its 3000, so 90023 opens a new route on the next
    // vehicle although it exceeds that one's 1000. Santos gets the last vehicle even with capacity
    // 0: an order is never dropped for its weight.
    const QList<PlannedOrder> orders = {
        {90023, "1003", "campinas ", 2000, day(2)},
        {90021, "1001", "Campinas", 600, day(2)},
        {90022, "1002", "CAMPINAS", 500, day(2)},
        {90024, "1001", "Santos", 100, day(1)},
        {90025, "1004", "Santos", 50, day(2)},
    };
    const QList<visilog_service::Vehicle> vehicles = {{1, "ABC-1234", 1000}, {2, "DEF-5678", 3000}, {3, "GHI-9012", 0}};
    const std::string expected =
        R"([{"ROT_CODROTA":1,"ROT_PLACA":"DEF-5678","ROT_DATA":"01/12/2026","ROT_LISTPED":[)"
        R"({"PED_DOC":90024,"PED_ROTA_SEQ":1,"PED_ROTA":1,"PED_CLIENTE":"1001"}]},)"
        R"({"ROT_CODROTA":2,"ROT_PLACA":"DEF-5678","ROT_DATA":"02/12/2026","ROT_LISTPED":[)"
        R"({"PED_DOC":90021,"PED_ROTA_SEQ":1,"PED_ROTA":2,"PED_CLIENTE":"1001"},)"
        R"({"PED_DOC":90022,"PED_ROTA_SEQ":2,"PED_ROTA":2,"PED_CLIENTE":"1002"}]},)"
        R"({"ROT_CODROTA":3,"ROT_PLACA":"ABC-1234","ROT_DATA":"02/12/2026","ROT_LISTPED":[)"
        R"({"PED_DOC":90023,"PED_ROTA_SEQ":1,"PED_ROTA":3,"PED_CLIENTE":"1003"}]},)"
        R"({"ROT_CODROTA":4,"ROT_PLACA":"GHI-9012","ROT_DATA":"02/12/2026","ROT_LISTPED":[)"
        R"({"PED_DOC":90025,"PED_ROTA_SEQ":1,"PED_ROTA":4,"PED_CLIENTE":"1004"}]}])";
    EXPECT_EQ(visilog_service::routesJson(visilog_service::plan(orders, vehicles), false), expected);

    QList<PlannedOrder> reversed = orders;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(visilog_service::routesJson(visilog_service::plan(reversed, vehicles), false), expected)
        << "the same orders in another order plan the same routes";
}

TEST(VisilogPlanning, VehiclesStartASecondRoundWhenTheDayRunsOutOfThem)
{
    // Day 1 has three cities and two vehicles, so the third route returns to the first vehicle.
    // Day 2 starts again from the largest.
    const QList<PlannedOrder> orders = {
        {1, "1", "A", 10, day(1)}, {2, "2", "B", 10, day(1)}, {3, "3", "C", 10, day(1)}, {4, "4", "A", 10, day(2)}};
    const auto routes = visilog_service::plan(orders, {{1, "AAA-1111", 100}, {2, "BBB-2222", 50}});
    QStringList plates;
    for (const auto& route : routes)
        plates << route.vehicle.plate;
    EXPECT_EQ(plates, QStringList({"AAA-1111", "BBB-2222", "AAA-1111", "AAA-1111"}));
    // Having no vehicles is an error only when there are orders to carry; with nothing to plan the
    // result is simply empty.
    EXPECT_THROW(visilog_service::plan(orders, {}), std::runtime_error);
    EXPECT_TRUE(visilog_service::plan({}, {}).isEmpty());
}

} // namespace
