// Two slots of horizontally filtered source rows, so that destination rows
// that share a source row filter it once. Used by the plane loops (baseline
// units only); the owner provides the two rows' memory.
#ifndef VFRAME_IMAGERESIZE_TWO_ROW_CACHE_H
#define VFRAME_IMAGERESIZE_TWO_ROW_CACHE_H

namespace vframe_internal {

template <class T>
class TwoRowCache {
public:
    TwoRowCache(T* slot0, T* slot1) : rows_{slot0, slot1} {}

    bool holds(long long key) const { return keys_[0] == key || keys_[1] == key; }

    // The row of key; when it is not held, fill(row) first writes it into the
    // slot used least recently.
    template <class Fill>
    const T* get(long long key, Fill&& fill) {
        for (int i = 0; i < 2; ++i)
            if (keys_[i] == key) {
                lru_ = 1 - i;
                return rows_[i];
            }
        T* row = claim(key);
        fill(row);
        return row;
    }

    // The slot used least recently, now named key; the caller fills it.
    T* claim(long long key) {
        const int i = lru_;
        lru_ = 1 - i;
        keys_[i] = key;
        return rows_[i];
    }

private:
    T* rows_[2];
    long long keys_[2] = {-1, -1};
    int lru_ = 0;
};

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_TWO_ROW_CACHE_H
