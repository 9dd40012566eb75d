#pragma once

#include "standin/standin_client.h"
#include "support/standin_process.h"

#include <gtest/gtest.h>
#include <memory>

namespace velmora::test {

// One stand-in per test suite, started before its first test and stopped after its last.
class StandinSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_standin = std::make_unique<StandinProcess>();
        QString error;
        ASSERT_TRUE(s_standin->start(&error)) << error.toStdString();
        s_client = std::make_unique<StandinClient>(*s_standin);
    }
    static void TearDownTestSuite()
    {
        s_client.reset();
        s_standin.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_standin && s_standin->isRunning());
        s_client->control("DELETE", "/faults");
    }

    static StandinClient& client() { return *s_client; }
    static QString uniqueEmail(const char* stem);

    static std::unique_ptr<StandinProcess> s_standin;
    static std::unique_ptr<StandinClient> s_client;
};

inline std::unique_ptr<StandinProcess> StandinSuite::s_standin;
inline std::unique_ptr<StandinClient> StandinSuite::s_client;

inline QString StandinSuite::uniqueEmail(const char* stem)
{
    static int counter = 0;
    return QStringLiteral("%1-%2@example.test").arg(QString::fromUtf8(stem)).arg(++counter);
}

} // namespace velmora::test
