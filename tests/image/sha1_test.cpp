#include "image/sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The examples of FIPS 180, and the empty message.
TEST(sha1, standard_vectors) {
  struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},  // padding fits the last block
      {std::string(56, 'x'), "901305367c259952f4e7af8323f480d59f81335b"},  // padding needs a block more
  };
  for (const auto& c : cases)
    EXPECT_EQ(sha1_hex(sha1_of(bytes(c.message), static_cast<int64_t>(c.message.size()))), c.digest)
        << c.message.size() << " bytes";
}

TEST(sha1, pieces_give_the_digest_of_the_whole) {
  const std::string message(1000000, 'a');
  for (size_t piece : {1u, 63u, 64u, 65u, 997u}) {
    sha1 hash;
    for (size_t at = 0; at < message.size(); at += piece)
      hash.update(bytes(message) + at, static_cast<int64_t>(std::min(piece, message.size() - at)));
    EXPECT_EQ(sha1_hex(hash.finish()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f") << piece;
  }
}

}  // namespace
