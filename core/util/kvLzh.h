#pragma once
// Compressed byte contents as the database stores them (report templates, document
// versions): a 4-byte little-endian signed original size followed by the LZHUF code
// stream (LZSS over a 4096-byte ring with 60-byte look-ahead, adaptive Huffman
// coding) - byte for byte the file layout of the 1988 LZHUF program.
//
// Decoding never writes past the stated size. A stream that is too short for its
// header, states a negative size, or ends before that many bytes are decoded raises
// kv::Exception "Stream read error"; a header that states fewer bytes than the
// data holds decodes just that many.
#include <QByteArray>
#include <QByteArrayView>

class QBuffer;

namespace kv {

QByteArray LZHCompress(QByteArrayView data);
QByteArray LZHDecompress(QByteArrayView packed);

// In place on a memory stream: the whole content (from position 0) is replaced by
// its compressed or expanded form and the position is left at the end. A closed
// buffer is opened read-write.
void LZHCompressStream(QBuffer& stream);
void LZHDecompressStream(QBuffer& stream);

} // namespace kv
