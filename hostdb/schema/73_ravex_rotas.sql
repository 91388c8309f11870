-- Ravex route return: each route becomes a return-register row and a load manifest that keeps both
-- the register row and the Ravex route id; the planned distance comes in metres, so kilometres keep
-- three decimals.
ALTER TABLE norva_ven.romaneio
    ADD COLUMN id_retorno_roteirizador bigint,
    ALTER COLUMN km_final TYPE numeric(12,3);

CREATE INDEX romaneio_ravex_ix ON norva_ven.romaneio (codigo_empresa, id_integracao_ravex);
