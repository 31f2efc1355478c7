// Fuzz target: the whole connection engine of a receiving service, its link a socket pair whose
// other end plays the manager. The input is a script of steps: raw bytes and well-formed
// records from the manager (orders, echo requests, time sync, messages, files), timers firing,
// the client reading, sending READY, fetching messages and deleting its service, and the
// manager closing the link; the client's callback may read or delete from inside a
// notification. Nothing may crash, leak, set the real clock, or keep the engine alive after
// its service is gone and the link closed.
#include "cqovcom.h"
#include "cqovserv.h"
#include "qovhooks.h"
#include "qovmsg.h"
#include "records.h"  // the peer's own record writer

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const netman::Identity kManager{"RVLNM00000", "NETMAN"};
char folder[4096];  // plain storage: still there when the exit handler runs

void removeFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

int32_t QOVCALL noClock(void*, QOVTIME)
{
    return 0;
}
void QOVCALL noBox(void*, const QOVCHAR*, const QOVCHAR*)
{
}
intptr_t ignoreAll(QOVHWND, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

void setUpOnce()
{
    if (folder[0])
        return;
    auto p = std::filesystem::temp_directory_path() / ("qovengine_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    std::snprintf(folder, sizeof folder, "%s", p.c_str());
    setenv("QOVTMP", folder, 1);
    setenv("QOVBROADCAST", "127.0.0.1:9", 1);  // discovery after a loss asks nobody
    QovSetClockHook(noClock, nullptr);
    QovSetMessageHook(noBox, nullptr);
    std::atexit(removeFolder);
}

struct Script {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool more() const { return pos < size; }
    uint8_t next() { return pos < size ? data[pos++] : 0; }
};

netman::Bytes cannedRecord(uint8_t which)
{
    switch (which % 9) {
    case 0:
        return netman::sendRecord(kManager, 'U', '5', "4711", 1, std::u16string(1847, u'o'));
    case 1:
        return netman::sendRecord(kManager, 'Q', '9', "", -4, u"ping");
    case 2: {
        netman::Bytes rec = netman::sendRecord(kManager, 'U', '0', "", -4, {});
        netman::putTime(rec, 26, 1767225600);
        return rec;
    }
    case 3:
        return netman::messageRecord(kManager, 3, 'F', "Lizenz abgelaufen");
    case 4:
        return netman::messageRecord(kManager, 12, 'I', "Hallo");
    case 5:
        return netman::sendRecord(kManager, 'I', 'C', "", -4, u"C:\\netman\\result.xml", 'F');
    case 6: {
        uint8_t block[100] = {};
        return netman::blobRecord(kManager, false, block, sizeof block);
    }
    case 7: {
        uint8_t block[10] = {};
        return netman::blobRecord(kManager, true, block, sizeof block);
    }
    default: {
        netman::Bytes rec = netman::header('R', kManager, 0);
        rec.resize(netman::kReadyBytes, 0);
        return rec;
    }
    }
}

struct Client {
    IQovServ* service = nullptr;
    uint8_t mode = 0;  // bit 0: read in the callback, bit 1: delete on loss, bit 2: fetch messages

    void drop()
    {
        if (!service)
            return;
        service->SetCallBack(nullptr, nullptr);
        service->SetNotification(nullptr, 0);
        service->Delete();
        service = nullptr;
    }
    void read(bool ready)
    {
        if (IQovSend* r = service ? service->ReadData(ready ? 1 : 0) : nullptr) {
            if (r->GetObjType() == FILE_OBJ) {
                IQovData* data = r->CreateData();
                QOVCHAR path[1848] = {};
                if (data && static_cast<IQovFile*>(data)->GetFileName(path) == 0) {
                    std::string file;
                    for (const QOVCHAR* c = path; *c; ++c)
                        file += static_cast<char>(*c);
                    std::remove(file.c_str());  // the client owns what it read
                }
                if (data)
                    data->Delete();
            }
            r->Delete();
        }
    }
    static void QOVCALL callback(void* user, IQovServ*, QOV_NOTIFY reason)
    {
        auto* self = static_cast<Client*>(user);
        if (reason == QOV_DATA_WAITING && (self->mode & 1))
            self->read(true);
        else if (reason == QOV_CONNECTION_LOST && (self->mode & 2))
            self->drop();
        else if (reason == QOV_MESSAGE_WAITING && (self->mode & 4) && self->service)
            if (IQovMessage* m = self->service->GetMessage())
                m->Delete();
    }
};

void writeAll(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0) {
        auto n = send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            return;  // full or closed: the rest is lost, as on a stalled link
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

void drainManager(int fd)
{
    uint8_t scratch[65536];
    while (fd >= 0 && recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
}

void pump()
{
    for (int i = 0; i < 3; ++i)
        QovProcessEvents(0);
}

void fire(QOVHWND engine, uint32_t timer)
{
    QovPostMessage(engine, QOV_WM_TIMER, timer, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUpOnce();
    Script script{data, size};
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    int manager = pair[1];
    QOVHWND notifyWnd = QovCreateWindow(ignoreAll, nullptr);
    Client client;
    client.mode = script.next();
    client.service = CreateQovService(nullptr, u"QOVTXOM013", u"BRAX-00002", u'1', u'1', 9, u"key", u"fuzz", u'1', 0,
                                      client.mode & 8 ? 1 : 0, 0);
    client.service->SetCallBack(&client, Client::callback);
    client.service->SetNotification(notifyWnd, 10900);
    CQovCom* engine = static_cast<CQovServ*>(client.service)->engine();
    const QOVHWND engineWnd = engine->window();
    engine->adoptLink(pair[0]);

    while (script.more()) {
        const uint8_t op = script.next();
        const uint8_t arg = script.next();
        switch (op % 12) {
        case 0: {
            const size_t n = std::min<size_t>(arg + 1u, size - script.pos);
            if (manager >= 0)
                writeAll(manager, data + script.pos, n);
            script.pos += n;
            break;
        }
        case 1: {
            netman::Bytes rec = cannedRecord(arg);
            if (manager >= 0)
                writeAll(manager, rec.data(), rec.size());
            break;
        }
        case 2:
            fire(engineWnd, CQovCom::TIMER_NET);
            break;
        case 3:
            fire(engineWnd, CQovCom::TIMER_WATCHDOG);
            break;
        case 4:
            fire(engineWnd, CQovCom::TIMER_BACKOFF);
            break;
        case 5:
            client.read(arg & 1);
            break;
        case 6:
            if (client.service)
                client.service->SetReady(u'1', 0, arg & 1);
            break;
        case 7:
            if (IQovMessage* m = client.service ? client.service->GetMessage() : nullptr)
                m->Delete();
            break;
        case 8:
            if (manager >= 0 && (arg & 1)) {
                close(manager);
                manager = -1;
            } else if (manager >= 0) {
                shutdown(manager, SHUT_WR);
            }
            break;
        case 9:
            if (client.service)
                client.service->SetAddress(u"");
            break;
        case 10:
            client.drop();
            break;
        default:
            break;
        }
        pump();
        drainManager(manager);
    }

    // The end: the client goes, the manager hangs up, and the engine must follow.
    client.drop();
    if (manager >= 0)
        close(manager);
    for (int round = 0; round < 200 && CQovCom::liveEngines() > 0; ++round) {
        pump();
        fire(engineWnd, CQovCom::TIMER_NET);
        fire(engineWnd, CQovCom::TIMER_KILL);
    }
    pump();
    if (CQovCom::liveEngines() != 0) {
        std::fprintf(stderr, "engine outlived its service and its link\n");
        std::abort();
    }
    QovDestroyWindow(notifyWnd);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
    return 0;
}
