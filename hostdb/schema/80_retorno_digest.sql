-- Additions of issue 19 (import preview, re-import warning, route picture, pre-dispatch check).

-- SHA-256 of the bytes of an imported return file, as 64 lower-case hexadecimal digits; written with
-- the stored file after a successful file import, so that the same file imported again can be told.
ALTER TABLE norva_ven.retorno_roteirizador ADD COLUMN arquivo_digest varchar(64);
CREATE INDEX retorno_roteirizador_digest_ix ON norva_ven.retorno_roteirizador (arquivo_digest);

-- Where the company's routes start: coordinates kept as typed, like the customers'.
ALTER TABLE norva_fis.empresa ADD COLUMN latitude varchar(20);
ALTER TABLE norva_fis.empresa ADD COLUMN longitude varchar(20);
