/*
 * Runs simulated network controllers and a file store for the tests, translating between the
 * tests' plain types and the simulator's own. Both sit in one hidden object: construction attaches
 * the store to the controller's session, and destruction undoes this while both still exist. Many
 * calls pass straight on to the controller, with the "answer" switches inverted into mutes by
 * packet or block type. Identity changes read a whole record, edit it and write it back. File
 * lists come from the store only after ListTheStore.
 */
#include "netsim.h"

#include "netcncdriver/cncprofile.h"
#include "netcncdriver/fcresponder.h"
#include "simcontroller.h"
#include "simfilestore.h"

#include <chrono>
#include <thread>

namespace netsim {

struct Controllers::Sim {
    Sim(const Identity& first, const std::string& root) : controller(Convert(first)), store(root) {}
    // Leaves the port unset, since the test's identity has none; OwnPort fills it in once the
    // controller can be asked for it.
    static netcncsim::ControllerIdentity Convert(const Identity& identity) {
        netcncsim::ControllerIdentity converted;
        converted.xid = identity.xid;
        converted.name = identity.name;
        converted.ip = identity.ip;
        return converted;
    }
    // Members are destroyed in reverse order, so the store goes before the controller. The
    // controller must hold no pointer to it by then.
    netcncsim::SimController controller;
    netcncsim::FileStore store;
};

Controllers::Controllers(const Identity& first, const std::string& storeRoot)
    : m_sim(std::make_unique<Sim>(first, storeRoot)) {
    m_sim->store.Attach(m_sim->controller.Session());
    OwnPort(0);
}

// A controller tells its own port in its identity, as a real one does.
void Controllers::OwnPort(size_t index) {
    netcncsim::ControllerIdentity identity = m_sim->controller.Identity(index);
    identity.port = m_sim->controller.Port();
    m_sim->controller.SetIdentity(index, identity);
}

Controllers::~Controllers() {
    // Any hold a test left on is released before the store is unhooked and detached.
    m_sim->controller.HoldSession(false);
    // Takes back the pointer given by ListTheStore, which would otherwise dangle once the store is
    // destroyed.
    m_sim->controller.UseStore(nullptr);
    m_sim->store.Detach(m_sim->controller.Session());
}

bool Controllers::Ok() const {
    return m_sim->controller.Ok();
}

WORD Controllers::Port() const {
    return m_sim->controller.Port();
}

void Controllers::Add(const Identity& identity) {
    m_sim->controller.AddController(Sim::Convert(identity));
    // Index 0 is the constructor's controller, so the search for the new one starts at 1. It stops
    // at the first match only, so each added controller needs its own xid: a second one with the
    // same xid would lead to the earlier index.
    size_t index = 1;
    while (m_sim->controller.Identity(index).xid != identity.xid)
        ++index;
    OwnPort(index);
}

void Controllers::SetSettings(size_t index, const tagNETDEVICESETTINGS& settings) {
    m_sim->controller.SetSettings(index, settings);
}

void Controllers::SetSilent(size_t index, bool silent) {
    m_sim->controller.SetSilent(index, silent);
}

void Controllers::HoldSession(bool hold) {
    m_sim->controller.HoldSession(hold);
}

void Controllers::HoldData(bool hold) {
    m_sim->controller.HoldData(hold);
}

void Controllers::AnswerLists(bool answer) {
    // Mutes the packet type that carries both requests, whereas AnswerDeletes mutes by the block
    // type inside it and so leaves lists alone.
    m_sim->controller.Mute(FC_PACKET_TYPE_BLOCK_GET, !answer);
}

void Controllers::SkipListBlocks(const std::set<int>& blocks) {
    m_sim->controller.SkipBlocks(blocks);
}

void Controllers::LoseListBlocks(const std::set<int>& blocks, int answers) {
    // The simulator's SkipListBlocks is the counted variant; this class's method of that name goes
    // to SkipBlocks instead.
    m_sim->controller.SkipListBlocks(blocks, answers);
}

void Controllers::AnswerDeletes(bool answer) {
    m_sim->controller.MuteBulk(BLOCK_TYPE_FILE_DELETE, !answer);
}

void Controllers::AnswerStarts(bool answer) {
    m_sim->controller.Mute(FC_PACKET_TYPE_START, !answer);
}

void Controllers::AnswerStops(bool answer) {
    m_sim->controller.Mute(FC_PACKET_TYPE_PAUSE, !answer);
    m_sim->controller.Mute(FC_PACKET_TYPE_CANCEL, !answer);
}

void Controllers::SetWorking(bool working) {
    netcncsim::ControllerIdentity identity = m_sim->controller.Identity(0);
    // Only the working bit changes; the other status bits are written back as they were read.
    identity.status = working ? identity.status | CNC_STATUS_WORKING : identity.status & ~CNC_STATUS_WORKING;
    m_sim->controller.SetIdentity(0, identity);
}

void Controllers::ListTheStore() {
    m_sim->controller.UseStore(&m_sim->store);
}

void Controllers::SetFiles(const std::vector<File>& files) {
    std::vector<netcncsim::SimFile> converted;
    for (const File& file : files)
        converted.push_back({file.name, file.size, file.dateTime});
    m_sim->controller.SetFiles(converted);
}

int Controllers::Received(Packet packet) const {
    switch (packet) {
    case Packet::Pause:
        return m_sim->controller.Received(FC_PACKET_TYPE_PAUSE);
    case Packet::Cancel:
        return m_sim->controller.Received(FC_PACKET_TYPE_CANCEL);
    case Packet::Start:
        return m_sim->controller.Received(FC_PACKET_TYPE_START);
    case Packet::List:
        return m_sim->controller.ReceivedBulk(BLOCK_TYPE_FILE_LIST);
    case Packet::Delete:
        return m_sim->controller.ReceivedBulk(BLOCK_TYPE_FILE_DELETE);
    default:
        // Packet::Bulk lands here, counted by packet type rather than by block type. A new Packet
        // value without its own case would be counted the same way.
        return m_sim->controller.Received(FC_PACKET_TYPE_BLOCK_GET);
    }
}

void Controllers::ClearCounts() {
    m_sim->controller.ClearCounts();
}

std::vector<BYTE> Controllers::LastSettingsRecord() const {
    return m_sim->controller.LastSettingsRecord();
}

std::string Controllers::LastCommandString() const {
    return m_sim->controller.LastCommandString();
}

std::vector<std::string> Controllers::CommandStrings() const {
    return m_sim->controller.CommandStrings();
}

std::vector<std::string> Controllers::DeleteTexts() const {
    std::vector<std::string> texts;
    for (const auto& [kind, text] : m_sim->controller.BulkRequests())
        if (kind == BLOCK_TYPE_FILE_DELETE)
            texts.push_back(text);
    return texts;
}

std::vector<BYTE> Controllers::ReceivedBlock() {
    BYTE data[kCncSendDataMax] = {};
    DWORD type = 0, parameter = 0, address = 0;
    WORD port = 0;
    // The steady clock keeps the five-second limit unaffected by changes to the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        const int n = FCQ_UL_Receive(m_sim->controller.Session(), data, sizeof data, &type, &parameter, &address, &port);
        // Zero and negative results both count as nothing yet, so a failing receive shows up as an
        // empty vector after the full wait.
        if (n > 0)
            return std::vector<BYTE>(data, data + n);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
}

bool Controllers::SendRecords(const std::vector<BYTE>& records) {
    const int length = static_cast<int>(records.size());
    // True only if the call reports the full length, so a partial send counts as a failure.
    return FCQ_SendBlocks(m_sim->controller.Session(), 1, 1, records.data(), length) == length;
}

std::string Controllers::FlashImage() const {
    return m_sim->store.FlashImagePath();
}

std::string Controllers::Stored(const std::string& name) const {
    return m_sim->store.PathOf('S', name);
}

} // namespace netsim
