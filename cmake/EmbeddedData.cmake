# One line per data file: lumitra_embed_data(<library> <file> <symbol>)
