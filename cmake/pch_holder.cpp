// The object that carries a shared precompiled header (see orvanta_pch).
