// Shared set-up for the qovx32 tests: the library's process-wide state is reset before each test
// and its messages are captured instead of going to stderr.
#pragma once

#include "qovx32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

struct CapturedMessage {
    std::string caption;
    std::string text;
};

class QovxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Process-wide settings go through any node.
    static void setProcessState(int validation, int messageMode, int indent);

    CQovPars* newParser();
    std::filesystem::path tempFile(const std::string& name) const { return dir_ / name; }
    static std::string readFile(const std::filesystem::path& path);
    static void writeFile(const std::filesystem::path& path, const std::string& bytes);

    std::vector<CapturedMessage> messages;

private:
    std::vector<CQovPars*> parsers_;
    std::filesystem::path dir_;
};

// Removes the creation comment's date and time so documents can be compared.
std::string withoutStampTime(const std::string& text);
