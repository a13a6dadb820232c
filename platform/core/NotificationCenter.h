#pragma once
// Observers by name (empty: every name) and by posting object (null: any object), called
// synchronously on the posting thread in the order they were added. A block observer lives until
// it is removed by its token; an observer held weakly is skipped, and dropped, once it is gone.
// An observer removed while a post is under way is not called after its removal.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

struct Notification {
    std::string name;
    const void* object = nullptr;
    std::map<std::string, std::any> userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    struct ObserverToken {
        uint64_t id = 0;
    };

    static NotificationCenter& defaultCenter();
    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    ObserverToken addObserver(const std::string& name, const void* object, Handler handler);
    void addObserver(const std::weak_ptr<void>& observer, const std::string& name, const void* object, Handler handler);

    void removeObserver(ObserverToken token);
    // Every registration of `observer`, or those for `name` (and `object`, when given).
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name, const void* object = nullptr);

    void post(const std::string& name, const void* object = nullptr, std::map<std::string, std::any> userInfo = {});

private:
    struct Entry;
    ObserverToken insert(const std::string& name, const void* object, Handler handler, std::weak_ptr<void> observer,
                         const void* observerAddress);
    void remove(const std::function<bool(const Entry&)>& matches);

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries;
    uint64_t m_nextId = 1;
};

}  // namespace plat
