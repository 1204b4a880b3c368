// sound_cache.h
// Decoded sounds by resolved file name, so that a sound played every frame is decoded once.
// The cache holds at most `bound` bytes of decoded samples; the least recently used sound is
// dropped first. A sound that a channel is still playing is dropped only when every sound
// that is not playing has gone and the bound is still exceeded (dropping it stops it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

struct Mix_Chunk;

namespace plexo {

class sound_cache {
public:
    struct hooks {
        void (*release)(Mix_Chunk*);      // frees a dropped sound (and stops it where it plays)
        bool (*playing)(const Mix_Chunk*);  // whether a channel plays it now
    };
    sound_cache(size_t bound, hooks h) : bound_(bound), hooks_(h) {}
    ~sound_cache() { clear(); }
    sound_cache(const sound_cache&) = delete;
    sound_cache& operator=(const sound_cache&) = delete;

    // The sound decoded from `name`, now the most recently used; null when not cached.
    Mix_Chunk* find(const std::string& name);
    // Takes `chunk` of `bytes` decoded bytes, dropping others until it fits. False when the
    // sound alone exceeds the bound: then nothing changes and the caller still owns it.
    bool insert(const std::string& name, Mix_Chunk* chunk, size_t bytes);
    // The name `chunk` was cached under; empty when it is not cached.
    std::string name_of(const Mix_Chunk* chunk) const;
    void clear();

    size_t bound() const { return bound_; }
    size_t bytes() const { return bytes_; }
    size_t count() const { return index_.size(); }

private:
    struct entry {
        std::string name;
        Mix_Chunk* chunk;
        size_t bytes;
    };
    void drop(std::list<entry>::iterator it);
    bool drop_oldest(bool even_playing);

    size_t bound_;
    hooks hooks_;
    size_t bytes_ = 0;
    std::list<entry> order_;  // most recently used first
    std::unordered_map<std::string, std::list<entry>::iterator> index_;
};

}  // namespace plexo
