#!/usr/bin/python3
"""Converts a Whisper checkpoint in the Hugging Face layout into the ggml file our engine reads.

  convert.py CHECKPOINT_FOLDER OUT.bin [--type f16|f32]

CHECKPOINT_FOLDER holds what the hub publishes for a Whisper model (openai/whisper-base and its
siblings): model.safetensors, config.json, vocab.json and preprocessor_config.json (the mel
filters). The output has the published ggml models' layout: the header's eleven integers, the
80 x 201 mel filters, the byte-level tokens before the special ones, then every tensor under the
name the engine expects; with --type f16 (the default) the matrices are half precision and the
biases, norms, conv biases and positional embeddings stay single precision.

The safetensors file is read with numpy alone: an 8-byte little-endian header length, a JSON
header of dtype, shape and byte range per tensor, then the raw tensors.
"""
import argparse
import json
import os
import re
import struct
import sys

import numpy as np

MAGIC = 0x67676D6C
FILE_TYPE = {"f32": 0, "f16": 1}
TENSOR_TYPE = {"f32": 0, "f16": 1}
SAFETENSORS_DTYPES = {"F32": "<f4", "F16": "<f2", "BF16": "<u2", "F64": "<f8"}
MAX_HEADER_BYTES = 100 * 1024 * 1024

# Hugging Face names -> the names of the original checkpoints, which the engine uses.
TOP_LEVEL = {
    "model.encoder.conv1.weight": "encoder.conv1.weight",
    "model.encoder.conv1.bias": "encoder.conv1.bias",
    "model.encoder.conv2.weight": "encoder.conv2.weight",
    "model.encoder.conv2.bias": "encoder.conv2.bias",
    "model.encoder.embed_positions.weight": "encoder.positional_embedding",
    "model.encoder.layer_norm.weight": "encoder.ln_post.weight",
    "model.encoder.layer_norm.bias": "encoder.ln_post.bias",
    "model.decoder.embed_positions.weight": "decoder.positional_embedding",
    "model.decoder.embed_tokens.weight": "decoder.token_embedding.weight",
    "model.decoder.layer_norm.weight": "decoder.ln.weight",
    "model.decoder.layer_norm.bias": "decoder.ln.bias",
}
IN_BLOCK = {
    "self_attn.q_proj": "attn.query",
    "self_attn.k_proj": "attn.key",
    "self_attn.v_proj": "attn.value",
    "self_attn.out_proj": "attn.out",
    "self_attn_layer_norm": "attn_ln",
    "encoder_attn.q_proj": "cross_attn.query",
    "encoder_attn.k_proj": "cross_attn.key",
    "encoder_attn.v_proj": "cross_attn.value",
    "encoder_attn.out_proj": "cross_attn.out",
    "encoder_attn_layer_norm": "cross_attn_ln",
    "fc1": "mlp.0",
    "fc2": "mlp.2",
    "final_layer_norm": "mlp_ln",
}
BLOCK_NAME = re.compile(r"^model\.(encoder|decoder)\.layers\.(\d+)\.(.+)\.(weight|bias)$")
# The output projection shares the token embedding's weights; the engine reuses those.
TIED = {"proj_out.weight"}
KEPT_IN_F32 = {"encoder.conv1.bias", "encoder.conv2.bias", "encoder.positional_embedding",
               "decoder.positional_embedding"}


class ConversionError(Exception):
    pass


def engine_name(hf_name):
    if hf_name in TOP_LEVEL:
        return TOP_LEVEL[hf_name]
    match = BLOCK_NAME.match(hf_name)
    if not match or match.group(3) not in IN_BLOCK:
        return None
    side, layer, part, kind = match.groups()
    return "%s.blocks.%s.%s.%s" % (side, layer, IN_BLOCK[part], kind)


def read_safetensors(path):
    """name -> float32 array, every tensor of the file."""
    size = os.path.getsize(path)
    with open(path, "rb") as f:
        head = f.read(8)
        if len(head) != 8:
            raise ConversionError("%s: too short for a safetensors file" % path)
        (header_bytes,) = struct.unpack("<Q", head)
        if header_bytes > min(MAX_HEADER_BYTES, size - 8):
            raise ConversionError("%s: the header length (%d bytes) is impossible" % (path, header_bytes))
        try:
            header = json.loads(f.read(header_bytes))
        except (UnicodeDecodeError, json.JSONDecodeError) as e:
            raise ConversionError("%s: the header is not JSON (%s)" % (path, e))
    data = np.memmap(path, dtype=np.uint8, mode="r", offset=8 + header_bytes)
    tensors = {}
    for name, entry in header.items():
        if name == "__metadata__":
            continue
        dtype, shape, (begin, end) = entry["dtype"], entry["shape"], entry["data_offsets"]
        if dtype not in SAFETENSORS_DTYPES:
            raise ConversionError("%s: tensor %s has dtype %s, not one this converter reads" % (path, name, dtype))
        expected = int(np.prod(shape, dtype=np.int64)) * np.dtype(SAFETENSORS_DTYPES[dtype]).itemsize
        if not (0 <= begin <= end <= data.size) or end - begin != expected:
            raise ConversionError("%s: tensor %s's bytes do not fit its shape or the file" % (path, name))
        raw = np.frombuffer(data[begin:end], dtype=SAFETENSORS_DTYPES[dtype]).reshape(shape)
        if dtype == "BF16":
            raw = (raw.astype(np.uint32) << 16).view(np.float32)
        tensors[name] = raw.astype(np.float32)
    return tensors


def byte_decoder():
    """The inverse of byte-level BPE's byte -> printable character table."""
    printable = list(range(ord("!"), ord("~") + 1)) + list(range(0xA1, 0xAD)) + list(range(0xAE, 0x100))
    chars = printable[:]
    extra = 0
    for b in range(256):
        if b not in printable:
            printable.append(b)
            chars.append(256 + extra)
            extra += 1
    return {chr(c): b for b, c in zip(printable, chars)}


def token_bytes(vocab_path, count):
    """The bytes of tokens 0..count-1, from the tokenizer's vocab.json."""
    with open(vocab_path, encoding="utf-8") as f:
        vocab = json.load(f)
    by_id = {i: text for text, i in vocab.items()}
    decoder = byte_decoder()
    tokens = []
    for i in range(count):
        if i not in by_id:
            raise ConversionError("%s has no token %d" % (vocab_path, i))
        try:
            tokens.append(bytes(decoder[c] for c in by_id[i]))
        except KeyError as e:
            raise ConversionError("%s: token %d holds %r, not a byte-level character" % (vocab_path, i, e.args[0]))
    return tokens


def first_special_token(added_tokens_path, vocab_path):
    """<|endoftext|>'s id: the byte-level tokens are the ones before it."""
    for path in (added_tokens_path, vocab_path):
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                table = json.load(f)
            if "<|endoftext|>" in table:
                return table["<|endoftext|>"]
    raise ConversionError("neither %s nor %s names <|endoftext|>" % (added_tokens_path, vocab_path))


def hyperparameters(config, kind):
    try:
        return [config["vocab_size"], config["max_source_positions"], config["d_model"],
                config["encoder_attention_heads"], config["encoder_layers"], config["max_target_positions"],
                config["d_model"], config["decoder_attention_heads"], config["decoder_layers"],
                config["num_mel_bins"], FILE_TYPE[kind]]
    except KeyError as e:
        raise ConversionError("config.json has no %s" % e.args[0])


def write_tensor(out, name, data, kind):
    """data in PyTorch shape order; the file stores the reverse (fastest dimension first)."""
    if name in ("encoder.conv1.bias", "encoder.conv2.bias"):
        data = data.reshape(-1, 1)  # as the published models store them
    store = "f16" if kind == "f16" and data.ndim >= 2 and name not in KEPT_IN_F32 else "f32"
    ne = list(reversed(data.shape))
    encoded = name.encode()
    out.write(struct.pack("<iii", len(ne), len(encoded), TENSOR_TYPE[store]))
    out.write(struct.pack("<%di" % len(ne), *ne))
    out.write(encoded)
    out.write(np.ascontiguousarray(data, dtype="<f2" if store == "f16" else "<f4").tobytes())


def convert(folder, out_path, kind):
    def inside(name):
        return os.path.join(folder, name)

    with open(inside("config.json"), encoding="utf-8") as f:
        config = json.load(f)
    with open(inside("preprocessor_config.json"), encoding="utf-8") as f:
        filters = np.asarray(json.load(f)["mel_filters"], dtype=np.float32)
    header = hyperparameters(config, kind)
    if filters.shape != (header[9], 201) or not np.all(np.isfinite(filters)):
        raise ConversionError("the mel filters are %s, expected %d x 201 finite values" % (filters.shape, header[9]))
    tokens = token_bytes(inside("vocab.json"), first_special_token(inside("added_tokens.json"), inside("vocab.json")))

    tensors = {}
    for hf_name, data in read_safetensors(inside("model.safetensors")).items():
        name = engine_name(hf_name)
        if name is None:
            if hf_name in TIED:
                continue
            raise ConversionError("model.safetensors holds %s, which has no place in the engine's model" % hf_name)
        if not np.all(np.isfinite(data)):
            raise ConversionError("tensor %s holds a value that is not a finite number" % hf_name)
        tensors[name] = data

    # Written next to the target and renamed, so a cut never leaves half a model under its name.
    temporary = out_path + ".part"
    with open(temporary, "wb") as out:
        out.write(struct.pack("<I", MAGIC))
        out.write(struct.pack("<11i", *header))
        out.write(struct.pack("<ii", filters.shape[0], filters.shape[1]))
        out.write(filters.astype("<f4").tobytes())
        out.write(struct.pack("<i", len(tokens)))
        for t in tokens:
            out.write(struct.pack("<I", len(t)) + t)
        for name in sorted(tensors, key=lambda n: (not n.startswith("encoder"), n)):
            write_tensor(out, name, tensors[name], kind)
        out.flush()
        os.fsync(out.fileno())
    os.replace(temporary, out_path)
    return len(tensors)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("checkpoint", help="folder with model.safetensors, config.json, vocab.json, ...")
    parser.add_argument("out", help="the ggml model file to write")
    parser.add_argument("--type", choices=sorted(FILE_TYPE), default="f16")
    args = parser.parse_args()
    try:
        count = convert(args.checkpoint, args.out, args.type)
    except (ConversionError, OSError, ValueError) as e:
        print("whisper-convert: %s" % e, file=sys.stderr)
        return 1
    print("wrote %s (%d tensors, %s)" % (args.out, count, args.type))
    return 0


if __name__ == "__main__":
    sys.exit(main())
