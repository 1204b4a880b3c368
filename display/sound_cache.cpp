// sound_cache.cpp
#include "display/sound_cache.h"

namespace plexo {

// Keeps decoded chunks in a list ordered by use, with an index from name to list node. A hit moves
// its node to the front by splice, which leaves the indexed iterators valid, and insertion evicts
// from the back.
Mix_Chunk* sound_cache::find(const std::string& name) {
    auto it = index_.find(name);
    if (it == index_.end())
        return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->chunk;
}

bool sound_cache::insert(const std::string& name, Mix_Chunk* chunk, size_t bytes) {
    if (bytes > bound_)
        return false;
    if (auto it = index_.find(name); it != index_.end())
        drop(it->second);
    // With a bound of 100, an idle 30 and a playing 60, inserting 50 drops the 30, then the 60
    // too, as 110 is still over. An empty list ends the loop, since bytes alone fits.
    while (bytes_ + bytes > bound_ && (drop_oldest(false) || drop_oldest(true))) {
    }
    order_.push_front(entry{name, chunk, bytes});
    index_[name] = order_.begin();
    bytes_ += bytes;
    return true;
}

std::string sound_cache::name_of(const Mix_Chunk* chunk) const {
    for (const entry& e : order_)
        if (e.chunk == chunk)
            return e.name;
    return {};
}

void sound_cache::clear() {
    while (!order_.empty())
        drop(std::prev(order_.end()));
}

void sound_cache::drop(std::list<entry>::iterator it) {
    bytes_ -= it->bytes;
    // Must precede the list erase, which destroys the name used as key.
    index_.erase(it->name);
    Mix_Chunk* chunk = it->chunk;
    order_.erase(it);
    hooks_.release(chunk);
}

// Drops the least recently used sound (that is not playing, unless `even_playing`).
bool sound_cache::drop_oldest(bool even_playing) {
    for (auto it = order_.end(); it != order_.begin();) {
        --it;
        if (even_playing || !hooks_.playing(it->chunk)) {
            drop(it);
            return true;
        }
    }
    return false;
}

}  // namespace plexo
