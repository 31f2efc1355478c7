/*
 * Shared fixture for the qovx tests. SetUp resets the library's process-wide validation, message
 * mode and indent, routes library messages into the messages vector, and creates a per-test
 * temporary directory. TearDown deletes every parser made through newParser, removes the hook and
 * then the directory. withoutStampTime masks the time in the creation comment so that saved
 * documents can be compared.
 */
#include "qovx_fixture.h"

#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

namespace {

void QOVX_CALL captureMessage(void* context, const char* caption, const char* text)
{
    // context is the address of the messages vector passed in SetUp; each message becomes one
    // entry.
    static_cast<std::vector<CapturedMessage>*>(context)->push_back({caption, text});
}

}  // namespace

void QovxTest::SetUp()
{
    // Validation 1, message mode 0 and indent 4, so no test inherits state left by the previous
    // one.
    setProcessState(1, 0, 4);
    QovxSetMessageHook(captureMessage, &messages);
    std::random_device random;
    dir_ =
        std::filesystem::temp_directory_path() / ("qovx-test-" + std::to_string(random()) + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
}

void QovxTest::TearDown()
{
    for (CQovPars* parser : parsers_)
        parser->Delete();
    QovxSetMessageHook(nullptr, nullptr);
    std::error_code ec;
    // The error_code overload means a failed removal is ignored instead of throwing.
    std::filesystem::remove_all(dir_, ec);
}

void QovxTest::setProcessState(int validation, int messageMode, int indent)
{
    CQovNode* node = CreateNode("STATE");
    node->SetValidation(validation);
    node->SetMessageMode(messageMode);
    node->SetIndent(indent);
    node->Delete();
}

CQovPars* QovxTest::newParser()
{
    CQovPars* parser = CreateParser();
    parsers_.push_back(parser);
    return parser;
}

std::string QovxTest::readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void QovxTest::writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string withoutStampTime(const std::string& text)
{
    // "Created dd.mm.yyyy hh:mm:ss with"
    const std::string marker = "Created ";
    constexpr std::size_t kTimeLength = 19;
    std::string result = text;
    // The time is replaced only when " with" follows exactly 19 characters after the marker. The
    // search resumes one character further on, so every stamp in the text is masked.
    for (std::size_t at = result.find(marker); at != std::string::npos; at = result.find(marker, at + 1)) {
        const std::size_t time = at + marker.size();
        if (result.compare(time + kTimeLength, 5, " with") == 0)
            result.replace(time, kTimeLength, "<time>");
    }
    return result;
}
