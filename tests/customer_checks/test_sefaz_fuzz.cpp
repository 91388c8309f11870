#include "SefazTestSupport.h"
#include "customer_checks/HtmlEntities.h"
#include "customer_checks/SefazAnswer.h"
#include "support/Mutations.h"

#include <gtest/gtest.h>

namespace {

// Mutated registration answers: every reading of the text ends, and only a well-formed answer with a
// deciding status is ever taken for a decision.
TEST(SefazAnswerFuzz, MutatedAnswersAreReadWithoutSurprises)
{
    testsupport::Mutator mutator(5102);
    const QByteArray answers[] = {sefaztest::activeAnswer().toUtf8(),
                                  sefaztest::activeAnswer(QStringLiteral("01234567000184"))
                                      .replace(QStringLiteral("<cStat>111</cStat>"), QStringLiteral("<cStat>112</cStat>"))
                                      .toUtf8()};
    for (const QByteArray& valid : answers) {
        for (int round = 0; round < 3000; ++round) {
            const QString text = QString::fromUtf8(mutator.mutate(valid));
            (void)SefazAnswer::valueTag(QStringLiteral("cSit"), text);
            (void)decodeHtmlEntities(SefazAnswer::valueTag(QStringLiteral("xNome"), text));
            const QStringList blocks = SefazAnswer::infCadBlocks(text);
            if (SefazAnswer::decides(text)) {
                EXPECT_TRUE(SefazAnswer::malformation(text).isEmpty());
                EXPECT_FALSE(blocks.isEmpty());
            }
        }
    }
}

} // namespace
