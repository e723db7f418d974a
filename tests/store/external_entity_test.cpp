// A document that names an external entity, a local file or an http address on this machine,
// loads without the library reading it: the file's text never reaches the document and the
// address never gets a request. (Wine's DOM reads neither even when told to resolve externals, so
// here the test cannot show a DOM that does; the listener's own check shows it would notice.)
#include "store/registry.h"
#include "tests/editing/fixture.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

namespace orvane {
namespace {

using namespace orvane::testing;

// A tiny HTTP listener on 127.0.0.1 at a port of the system's choosing. Each request is counted
// and answered at once with the body registered for its path, so that a client that does read
// never waits; the listener gives up by itself after a bounded time.
class LocalListener {
public:
    explicit LocalListener(std::map<std::string, std::string> bodies) : m_aBodies(std::move(bodies)) {
        WSADATA data;
        m_bStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        m_hSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        int length = sizeof address;
        m_bListening = m_hSocket != INVALID_SOCKET &&
                     bind(m_hSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     listen(m_hSocket, 8) == 0 &&
                     getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        m_nPort = ntohs(address.sin_port);
        if (m_bListening) m_oServer = std::thread([this] { Serve(); });
    }
    ~LocalListener() {
        m_bStop = true;
        if (m_oServer.joinable()) m_oServer.join();
        if (m_hSocket != INVALID_SOCKET) closesocket(m_hSocket);
        if (m_bStarted) WSACleanup();
    }
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    bool listening() const { return m_bListening; }
    std::wstring url(const char* path) const {
        return L"http://127.0.0.1:" + std::to_wstring(m_nPort) + std::wstring(path, path + strlen(path));
    }
    unsigned short port() const { return m_nPort; }
    int requests() const { return m_nRequests; }

private:
    static constexpr ULONGLONG kGiveUpAfter = 60000;  // milliseconds

    void Serve() {
        const ULONGLONG deadline = GetTickCount64() + kGiveUpAfter;
        while (!m_bStop && GetTickCount64() < deadline) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(m_hSocket, &ready);
            timeval wait = {0, 20000};
            if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
            SOCKET client = accept(m_hSocket, nullptr, nullptr);
            if (client == INVALID_SOCKET) continue;
            ++m_nRequests;
            Answer(client);
            closesocket(client);
        }
    }

    void Answer(SOCKET client) {
        DWORD timeout = 2000;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        char request[4096];
        int received = recv(client, request, sizeof request - 1, 0);
        std::string line(request, received > 0 ? received : 0);
        line = line.substr(0, line.find("\r\n"));  // "GET <path> HTTP/1.1"
        const size_t start = line.find(' ') + 1;
        const std::string path = start ? line.substr(start, line.find(' ', start) - start) : std::string();
        const auto found = m_aBodies.find(path);
        const std::string body = found == m_aBodies.end() ? std::string() : found->second;
        const std::string reply = std::string(found == m_aBodies.end() ? "HTTP/1.0 404 Not Found" : "HTTP/1.0 200 OK") +
                                  "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body;
        send(client, reply.data(), static_cast<int>(reply.size()), 0);
        shutdown(client, SD_SEND);
    }

    std::map<std::string, std::string> m_aBodies;
    bool m_bStarted = false;
    bool m_bListening = false;
    SOCKET m_hSocket = INVALID_SOCKET;
    unsigned short m_nPort = 0;
    std::thread m_oServer;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nRequests{0};
};

void write_file(const std::wstring& path, const std::string& text) {
    if (FILE* f = _wfopen(path.c_str(), L"wb")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
}

// A file URL for a Windows path.
std::wstring file_url(std::wstring path) {
    for (wchar_t& c : path) if (c == L'\\') c = L'/';
    return L"file:///" + path;
}

// What the external entity holds: the text a general entity stands for, or the declarations of a
// DTD. Either leaves kLeaked in the document when the entity is read and referenced. The
// parameter entity's document references nothing that the entity declares (unread, that
// reference would be undeclared and the document would not load), so there only the listener
// tells a read.
constexpr char kLeaked[] = "leaked-external-text";
const std::string kEntityText = kLeaked;
const std::string kDeclarations = std::string("<!ENTITY leak \"") + kLeaked + "\">";

// A document whose DOCTYPE names `system` as an external entity of one of these forms.
struct Form {
    const char* what;
    const char* path;  // where the listener serves the entity
    const std::string* content;
    std::wstring (*document)(const std::wstring& system);
};

const Form kForms[] = {
    {"general entity in the content", "/entity", &kEntityText,
     [](const std::wstring& system) {
         return L"<!DOCTYPE r [<!ENTITY e SYSTEM \"" + system + L"\">]><r a='1'>&e;</r>";
     }},
    {"external DTD", "/dtd", &kDeclarations,
     [](const std::wstring& system) { return L"<!DOCTYPE r SYSTEM \"" + system + L"\"><r a='1'>&leak;</r>"; }},
    {"parameter entity", "/parameter", &kDeclarations,
     [](const std::wstring& system) {
         return L"<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + system + L"\"> %p;]><r a='1'/>";
     }},
};

// The registry's two ways in: the text itself, and a file that holds it.
const struct {
    const char* what;
    bool (*load)(COrvane& registry, const std::wstring& xml);
} kWaysIn[] = {
    {"LoadXML", [](COrvane& registry, const std::wstring& xml) { return registry.LoadXML(Bstr(xml).get()); }},
    {"Load", [](COrvane& registry, const std::wstring& xml) {
         const std::wstring file = temp_file();
         write_file(file, narrow(xml));
         const bool loaded = registry.Load(Bstr(file).get());
         DeleteFileW(file.c_str());
         return loaded;
     }},
};

// One request to the listener, as a client that does read the entity would make it: the body it
// answered, empty when there was no answer.
std::string fetch(unsigned short port, const char* path) {
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    std::string reply;
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = std::string("GET ") + path + " HTTP/1.0\r\n\r\n";
        send(client, request.data(), static_cast<int>(request.size()), 0);
        char buffer[4096];
        for (int n; (n = recv(client, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, n);
    }
    closesocket(client);
    const size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

TEST(ExternalEntities, DocumentsLoadWithoutTheLibraryReadingThem) {
    std::map<std::string, std::string> bodies;
    for (const Form& form : kForms) bodies[form.path] = *form.content;
    LocalListener listener(bodies);
    ASSERT_TRUE(listener.listening());
    const std::wstring leaked(kLeaked, kLeaked + strlen(kLeaked));

    for (const Form& form : kForms) {
        const std::wstring entity_file = temp_file();
        write_file(entity_file, *form.content);
        ASSERT_NE(read_utf8(entity_file).find(leaked), std::wstring::npos) << "the entity's file is there to read";
        const struct {
            const char* what;
            std::wstring system;
        } sources[] = {
            {"local file", file_url(entity_file)},
            {"http on 127.0.0.1", listener.url(form.path)},
        };
        for (const auto& source : sources) {
            SCOPED_TRACE(std::string(form.what) + ", " + source.what);
            const std::wstring xml = form.document(source.system);

            for (const auto& way : kWaysIn) {
                SCOPED_TRACE(way.what);
                com_ptr<COrvane> registry = make<COrvane>();
                EXPECT_TRUE(way.load(*registry, xml));
                const std::wstring loaded = saved(registry);
                EXPECT_NE(loaded.find(source.system), std::wstring::npos) << "as loaded: " << narrow(loaded);
                EXPECT_EQ(loaded.find(leaked), std::wstring::npos) << narrow(loaded);
                EXPECT_EQ(listener.requests(), 0) << "the library asked the listener for the entity";
            }
        }
        DeleteFileW(entity_file.c_str());
    }

    // The listener does notice a client that reads: one request, answered with the entity.
    EXPECT_EQ(fetch(listener.port(), "/entity"), kEntityText);
    EXPECT_EQ(listener.requests(), 1);
}

}  // namespace
}  // namespace orvane
