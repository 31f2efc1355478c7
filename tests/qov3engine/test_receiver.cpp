// Record receiver on a fake link: framing across reads, dispatch by reference, files,
// time-outs, and malformed input that must neither overrun a buffer nor lose the framing.
#include "fake_link.h"
#include "records.h"  // netman-peer's independent record writer

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <random>

using namespace qovtest;
using netman::Bytes;

namespace {

// Drives CQovReceiver against a FakeLink and checks what the link recorded afterwards. Each test
// appends bytes to the link, may set split sizes that cut them into reads, and calls drain, or
// handle and timeout directly. It then checks stored records and files, queued answers, READY
// count, last error, timer and clock settings. Records are built with the netman helpers, so
// framing, dispatch by reference, file transfer into the QOVTMP folder, time-outs and malformed
// input are tested on bytes the receiver did not write. kManager is the sender identity put into
// every header.
const netman::Identity kManager{"RVLNM00000", "NETMAN"};

// Builds an update record ('U', reference '5') for an order and position with dataChars data
// characters. The default of 1847 is the largest length accepted, since the "1848" case below
// fails. It gives 201 fixed characters plus 1847 data characters, 2048 in all.
Bytes order(const std::string& number, int pos, size_t dataChars = 1847)
{
    return netman::sendRecord(kManager, 'U', '5', number, pos, std::u16string(dataChars, u'o'));
}

// Takes the 10 characters from index 102 (41 + 61) of a stored record, narrowing each to char, and
// cuts at the first space; the expected values such as "A1" rely on a space following the number.
// If there is no space, find gives npos and substr keeps all ten.
std::string orderOf(const std::u16string& rec)
{
    std::string s;
    for (int i = 0; i < 10; ++i)
        s += static_cast<char>(rec[41 + 61 + i]);
    return s.substr(0, s.find(' '));
}

// link is declared before receiver because members are built in declaration order and receiver is
// constructed from link.
class Receiver : public ::testing::Test {
protected:
    FakeLink link;
    CQovReceiver receiver{link};
    std::filesystem::path tmp;

    void SetUp() override
    {
        // Parameterised test names contain '/', which would otherwise turn the folder name into
        // nested paths; the process id keeps parallel runs apart.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        tmp = std::filesystem::temp_directory_path() / ("qovrecv_" + std::to_string(getpid()) + "_" + name);
        std::filesystem::create_directories(tmp);
        // The receiver takes its folder for received files from QOVTMP, so this points it at the
        // per-test folder; several tests overwrite it again.
        setenv("QOVTMP", tmp.c_str(), 1);
    }
    void TearDown() override
    {
        // The error_code overload keeps TearDown from throwing if the folder cannot be removed.
        std::error_code ec;
        std::filesystem::remove_all(tmp, ec);
    }
};

TEST_F(Receiver, RecordArrivesWhateverTheReadSizes)
{
    // The fixed seed 7 makes all 50 rounds repeatable, and each round has its own link and
    // receiver so no state carries over.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        FakeLink l;
        CQovReceiver r(l);
        l.append(order("A1", 1));
        l.append(order("B2", 2, 0));
        l.append(order("C3", 3, 17));
        // Read sizes of 1 to 700 bytes cut headers and data at varying places, including inside
        // the record with no data.
        for (int i = 0; i < 200; ++i)
            l.splits.push_back(1 + rng() % 700);
        drain(r, l);
        ASSERT_EQ(l.storedRecords.size(), 3u) << "round " << round;
        EXPECT_EQ(orderOf(l.storedRecords[0]), "A1");
        // 201 + 1847 = 2048 characters, the whole record with its header.
        EXPECT_EQ(l.storedRecords[0].size(), 201u + 1847u);
        EXPECT_EQ(orderOf(l.storedRecords[2]), "C3");
        // After the last record the receiver waits for a header again and has stopped its timer.
        EXPECT_EQ(r.state(), QovState::HEADER);
        EXPECT_FALSE(l.timerRunning);
    }
}

TEST_F(Receiver, EchoRequestIsAnsweredNotDelivered)
{
    // A query with reference '9' is an echo request that must be answered with its data and not
    // delivered. The next record, same reference with operation 'D', is delivered like any other.
    link.append(netman::sendRecord(kManager, 'Q', '9', "", -4, u"ping"));
    link.append(netman::sendRecord(kManager, 'D', '9', "", -4, {}));
    drain(receiver, link);
    ASSERT_EQ(link.queued.size(), 1u);
    const Bytes& answer = link.queued[0];
    // 402 + 8 bytes are the 201 fixed characters and the four data characters, two bytes each.
    ASSERT_EQ(answer.size(), 402u + 8u) << "the whole record with its data";
    // The answer has operation 'D' at character 40 and carries the request's data from character
    // 201 on.
    EXPECT_EQ(netman::getChar(answer, 40), 'D');
    EXPECT_EQ(netman::getText(answer, 201, 4), "ping");
    EXPECT_EQ(link.storedRecords.size(), 1u) << "an echo with operation D is delivered";
}

TEST_F(Receiver, TimeSyncSetsTheClockAndIsDelivered)
{
    Bytes rec = netman::sendRecord(kManager, 'U', '0', "", -4, {});
    // putTime writes the clock value at character 26, and exactly that value must reach the link's
    // clock hook.
    netman::putTime(rec, 26, 1767225600);  // 2026-01-01 00:00 UTC
    link.append(rec);
    drain(receiver, link);
    ASSERT_EQ(link.clockSets.size(), 1u);
    EXPECT_EQ(link.clockSets[0], 1767225600);
    EXPECT_EQ(link.storedRecords.size(), 1u);
}

TEST_F(Receiver, UnknownReferenceIsDropped)
{
    // Reference 'Z' is not dispatched, so the record is dropped; the order that follows shows the
    // framing survived.
    link.append(netman::sendRecord(kManager, 'U', 'Z', "", -4, {}));
    link.append(order("4711", 1));
    drain(receiver, link);
    ASSERT_EQ(link.storedRecords.size(), 1u);
    EXPECT_EQ(orderOf(link.storedRecords[0]), "4711");
}

// One malformed input: a test name, a factory that builds the bytes anew for each run, and the
// error the link must report.
struct Malformed {
    const char* name;
    std::function<Bytes()> bytes;
    int32_t error;
};

class MalformedInput : public Receiver, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedInput, IsRejectedAndTheNextRecordStillArrives)
{
    // Each bad input must be reported and leave the receiver at HEADER, and a well-formed order
    // appended afterwards must still be delivered.
    link.append(GetParam().bytes());
    drain(receiver, link);
    EXPECT_EQ(link.lastError, GetParam().error);
    EXPECT_EQ(receiver.state(), QovState::HEADER);
    link.append(order("4711", 1));
    drain(receiver, link);
    ASSERT_FALSE(link.storedRecords.empty());
    EXPECT_EQ(orderOf(link.storedRecords.back()), "4711");
}

// Builds an order with no data and writes field into the four characters at 197 to 200, just
// before the data that starts at 201.
Bytes sendWithLength(const char* field)
{
    Bytes rec = order("9999", 1, 0);
    netman::putText(rec, 197, 4, field);
    return rec;
}

// The header-only cases use ids 'L', 'R' and 'Q' from the manager, padded to 318, 110 and 200
// bytes. Each case names its instance through the last lambda.
INSTANTIATE_TEST_SUITE_P(Receiver, MalformedInput,
                         ::testing::Values(Malformed{"LengthPastTheBuffer", [] { return sendWithLength("9999"); }, -20},
                                           Malformed{"LengthJustAboveTheMaximum", [] { return sendWithLength("1848"); },
                                                     -20},
                                           Malformed{"LengthNotANumber", [] { return sendWithLength("12x4"); }, -20},
                                           Malformed{"LinkFromTheManager",
                                                     [] {
                                                         Bytes b = netman::header('L', kManager, 0);
                                                         b.resize(318, 0);
                                                         return b;
                                                     },
                                                     -20},
                                           Malformed{"ReadyFromTheManager",
                                                     [] {
                                                         Bytes b = netman::header('R', kManager, 0);
                                                         b.resize(110, 0);
                                                         return b;
                                                     },
                                                     -20},
                                           Malformed{"UnknownHeaderId",
                                                     [] {
                                                         Bytes b = netman::header('Q', kManager, 0);
                                                         b.resize(200, 0x41);
                                                         return b;
                                                     },
                                                     -20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Receiver, GarbageIsThrownAwayInBoundedReads)
{
    // 20000 bytes of 0xEE hold no valid header. The loop stops at 1000 events so a receiver that
    // stops consuming cannot hang the test.
    Bytes junk(20000, 0xEE);
    link.append(junk);
    link.keepTraces = false;
    int events = 0;
    while (!link.exhausted() && events < 1000) {
        receiver.handle();
        ++events;
    }
    EXPECT_TRUE(link.exhausted());
    // 20000 / 2048 is 9 in integer division, so the bound is 9 * 2 + 4 = 22 events.
    EXPECT_LE(events, 20000 / 2048 * 2 + 4) << "each event takes a header and up to 2048 bytes";
    EXPECT_TRUE(link.storedRecords.empty());
}

// ---- files ----

Bytes fileRecord(char refId = 'C')
{
    // A SEND record with operation 'I' whose data is a file path; refId picks the kind of file,
    // 'C' by default and 'X' in the installation test.
    return netman::sendRecord(kManager, 'I', refId, "", -4, u"C:\\netman\\result.xml", 'F');
}

// One blob record carrying len bytes of fill; last marks the final block of a transfer.
Bytes block(bool last, size_t len, uint8_t fill)
{
    std::vector<uint8_t> data(len, fill);
    return netman::blobRecord(kManager, last, data.data(), len);
}

TEST_F(Receiver, FileBlocksLandInATemporaryFileWithAReadyPerStep)
{
    link.append(fileRecord());
    link.append(block(false, 4006, 'a'));
    link.append(block(false, 4006, 'b'));
    link.append(block(true, 1, 'c'));
    // 4006 + 4006 + 1 = 8013 bytes reach the file. One READY follows the SEND record and one
    // follows each non-final block, three in all.
    drain(receiver, link);
    EXPECT_EQ(link.readys, 3);
    ASSERT_EQ(link.storedFiles.size(), 1u);
    std::filesystem::path file = link.storedFiles[0];
    EXPECT_EQ(file.parent_path(), tmp);
    EXPECT_EQ(file.extension(), ".qov");
    EXPECT_EQ(std::filesystem::file_size(file), 8013u);
    // The last timer set during the transfer is the long one.
    EXPECT_EQ(link.timerMs, CQovReceiver::kLongTimeoutMs);
}

TEST_F(Receiver, InstallationFileGetsTheExeExtensionAndNamesAreNotReused)
{
    // Two 'X' transfers in a row: both must get .exe, and the second must not reuse the first
    // one's name.
    for (int i = 0; i < 2; ++i) {
        link.append(fileRecord('X'));
        link.append(block(true, 3, 'x'));
    }
    drain(receiver, link);
    ASSERT_EQ(link.storedFiles.size(), 2u);
    EXPECT_EQ(std::filesystem::path(link.storedFiles[0]).extension(), ".exe");
    EXPECT_NE(link.storedFiles[0], link.storedFiles[1]);
}

TEST_F(Receiver, BlockLongerThanAllowedEndsTheTransferWithoutDelivery)
{
    link.append(fileRecord());
    Bytes bad = block(false, 10, 'z');
    // "9999" in the four characters at 41 gives the block a length beyond the allowed maximum; the
    // transfer must fail with -20 and leave tmp empty.
    netman::putText(bad, 41, 4, "9999");
    link.append(bad);
    drain(receiver, link);
    EXPECT_TRUE(link.storedFiles.empty());
    EXPECT_EQ(link.lastError, -20);
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the partial file is removed";
}

// One corruption of a block header: the character index to overwrite and the text to write there.
struct BadHead {
    const char* name;
    size_t charPos;
    const char* text;
};

class BadBlockHead : public Receiver, public ::testing::WithParamInterface<BadHead> {};

TEST_P(BadBlockHead, FailsTheTransferInsteadOfDeliveringATruncatedFile)
{
    link.append(fileRecord());
    // A full block is written to disk before the bad final one, so the test checks that the
    // partial file is removed. It also checks that nothing is stored and that the framing recovers
    // for the next order.
    link.append(block(false, 4006, 'a'));
    Bytes bad = block(true, 0, 'z');
    netman::putText(bad, GetParam().charPos, std::strlen(GetParam().text), GetParam().text);
    link.append(bad);
    drain(receiver, link);
    EXPECT_TRUE(link.storedRecords.empty());
    EXPECT_EQ(link.lastError, -20);
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the partial file is removed";
    link.append(order("4711", 1));
    drain(receiver, link);
    ASSERT_EQ(link.storedRecords.size(), 1u) << "the next record still arrives";
}

// The length at character 41 is blank, all '*', garbled or negative; the flag at 40 is unknown; or
// character 0 is changed so the record is no blob.
INSTANTIATE_TEST_SUITE_P(Receiver, BadBlockHead,
                         ::testing::Values(BadHead{"BlankLength", 41, "    "}, BadHead{"AnyLength", 41, "****"},
                                           BadHead{"GarbledLength", 41, "12x4"}, BadHead{"NegativeLength", 41, "-001"},
                                           BadHead{"UnknownFlag", 40, "X"}, BadHead{"NotABlob", 0, "S"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Receiver, ReceivedFileIsPrivateAndNeverWrittenThroughALink)
{
    // Someone who knows the naming plants links at the next names, to files of his choice.
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%08d.qov", i);
        std::filesystem::create_symlink(tmp / ("victim-" + std::to_string(i)), tmp / name);
    }
    link.append(fileRecord());
    link.append(block(true, 10, 'a'));
    drain(receiver, link);
    ASSERT_EQ(link.storedFiles.size(), 1u);
    std::filesystem::path file = link.storedFiles[0];
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(std::filesystem::file_size(file), 10u);
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    for (const auto& entry : std::filesystem::directory_iterator(tmp))
        EXPECT_EQ(entry.path().filename().string().rfind("victim", 0), std::string::npos) << entry.path();
}

TEST_F(Receiver, SharedFolderGetsASubfolderOfOurOwn)
{
    std::filesystem::path shared = tmp / "shared";
    std::filesystem::create_directories(shared);
    // shared is made writable for all. The receiver must then write into its own subfolder
    // qov-<effective uid> with mode 0700, not directly into shared.
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    setenv("QOVTMP", shared.c_str(), 1);
    link.append(fileRecord());
    link.append(block(true, 10, 'a'));
    drain(receiver, link);
    ASSERT_EQ(link.storedFiles.size(), 1u);
    std::filesystem::path own = std::filesystem::path(link.storedFiles[0]).parent_path();
    EXPECT_EQ(own, shared / ("qov-" + std::to_string(geteuid())));
    EXPECT_EQ(std::filesystem::status(own).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST_F(Receiver, SubfolderThatIsNotOurOwnIsRefused)
{
    std::filesystem::path shared = tmp / "shared";
    std::filesystem::create_directories(shared / "elsewhere");
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    // qov-<euid> already exists as a symlink to another folder, so the receiver must refuse with
    // -21 and write nothing through it.
    std::filesystem::create_directory_symlink(shared / "elsewhere", shared / ("qov-" + std::to_string(geteuid())));
    setenv("QOVTMP", shared.c_str(), 1);
    link.append(fileRecord());
    link.append(block(true, 10, 'a'));
    drain(receiver, link);
    EXPECT_TRUE(link.storedFiles.empty());
    EXPECT_EQ(link.lastError, -21);
    EXPECT_TRUE(std::filesystem::is_empty(shared / "elsewhere"));
}

TEST_F(Receiver, FolderWithNonAsciiNameIsNamedRightInTheRecord)
{
    // The folder name holds multi-byte UTF-8, and the stored path must name that same folder with
    // the file's 10 bytes in it.
    std::filesystem::path folder = tmp / "\xc3\x96lwechsel \xe2\x82\xac";  // "Ölwechsel €"
    std::filesystem::create_directories(folder);
    setenv("QOVTMP", folder.c_str(), 1);
    link.append(fileRecord());
    link.append(block(true, 10, 'a'));
    drain(receiver, link);
    ASSERT_EQ(link.storedFiles.size(), 1u);
    EXPECT_EQ(std::filesystem::path(link.storedFiles[0]).parent_path(), folder);
    EXPECT_EQ(std::filesystem::file_size(link.storedFiles[0]), 10u);
}

TEST_F(Receiver, TransferAboveTheCapFailsAndAsksForNothingMore)
{
    // With a cap of 5000, the first block (4006) fits. The second would bring the total to 8012,
    // so the transfer fails with -17, gets no READY and leaves no file.
    receiver.setTransferCap(5000);
    link.append(fileRecord());
    link.append(block(false, 4006, 'a'));
    link.append(block(false, 4006, 'b'));
    drain(receiver, link);
    EXPECT_EQ(link.readys, 2) << "after the SEND record and the first block only";
    EXPECT_TRUE(link.storedRecords.empty());
    EXPECT_EQ(link.lastError, -17);
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST_F(Receiver, UnwritableFolderStillConsumesTheBlocks)
{
    // QOVTMP points into a folder that does not exist. The blocks are still read and answered with
    // READY, the file is dropped and the next order is delivered.
    setenv("QOVTMP", (tmp / "missing" / "").c_str(), 1);
    link.append(fileRecord());
    link.append(block(false, 4006, 'a'));
    link.append(block(true, 5, 'b'));
    link.append(order("4711", 1));
    drain(receiver, link);
    EXPECT_EQ(link.readys, 2) << "the manager's flow goes on";
    ASSERT_EQ(link.storedRecords.size(), 1u) << "the file is not delivered, the next record is";
    EXPECT_EQ(orderOf(link.storedRecords[0]), "4711");
}

TEST_F(Receiver, TimeOutMidRecordResetsAndSendsReady)
{
    Bytes rec = order("4711", 1);
    // Only 500 of the record's 4096 bytes arrive, so the receiver stays in DATA with the short
    // timer. timeout() must report -6, send one READY and go back to HEADER.
    link.append(Bytes(rec.begin(), rec.begin() + 500));
    drain(receiver, link);
    receiver.handle();  // nothing more arrives
    EXPECT_EQ(receiver.state(), QovState::DATA);
    EXPECT_EQ(link.timerMs, CQovReceiver::kShortTimeoutMs);
    receiver.timeout();
    EXPECT_EQ(link.lastError, -6);
    EXPECT_EQ(link.readys, 1);
    EXPECT_EQ(receiver.state(), QovState::HEADER);
    link.append(order("4712", 1));
    drain(receiver, link);
    ASSERT_EQ(link.storedRecords.size(), 1u);
    EXPECT_EQ(orderOf(link.storedRecords[0]), "4712");
}

TEST_F(Receiver, TimeOutDuringAFileRemovesThePartialFile)
{
    link.append(fileRecord());
    link.append(block(false, 4006, 'a'));
    drain(receiver, link);
    // After one non-final block the partial file exists; a timeout must delete it and store no
    // file.
    EXPECT_FALSE(std::filesystem::is_empty(tmp));
    receiver.timeout();
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    EXPECT_TRUE(link.storedFiles.empty());
}

TEST_F(Receiver, FatalMessageIsReported)
{
    link.append(netman::messageRecord(kManager, 3, 'F', "Lizenz abgelaufen"));
    // The splits 80, 3 and 100 cut the message record across three reads. The trace must show its
    // number, type and text joined as "3-F: text".
    link.splits = {80, 3, 100};
    drain(receiver, link);
    EXPECT_EQ(link.messages, 1);
    EXPECT_TRUE(link.fatal);
    EXPECT_TRUE(link.traced("3-F: Lizenz abgelaufen"));
}

TEST_F(Receiver, CloseOfTheLinkIsReported)
{
    // 30 bytes of 'S' leave the receiver inside a header; once closed is set, the next read gives
    // 0 and handle must report -19.
    link.append(Bytes(30, 'S'));
    link.closed = false;
    drain(receiver, link);
    link.closed = true;  // the peer is gone: receive gives 0
    receiver.handle();
    EXPECT_EQ(link.lastError, -19);
}

}  // namespace
