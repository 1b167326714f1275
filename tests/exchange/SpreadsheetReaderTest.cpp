#include "exchange/SpreadsheetReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;

namespace {

TEST(SpreadsheetReaderTest, AMissingFileSaysSo)
{
    QString error;
    EXPECT_FALSE(SpreadsheetReader::open(QStringLiteral("/nonexistent/x.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
