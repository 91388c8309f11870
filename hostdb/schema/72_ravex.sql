-- Ravex registration: the fleet types a vehicle is registered under (with the capacities Ravex
-- plans with) and the vehicle columns its registration reads. The Ravex ids of customer types,
-- customers, products, orders, items, owners and vehicles live on those tables already.

CREATE TABLE norva_fro.tipo_frota (
    codigo_tipo          bigint        NOT NULL PRIMARY KEY,
    descricao            varchar(60)   NOT NULL,
    capacidade_kg        numeric(12,2),
    capacidade_m3        numeric(12,2),
    id_integracao_ravex  varchar(50)
);

ALTER TABLE norva_fro.equipamento
    ADD COLUMN codigo_tipo        bigint REFERENCES norva_fro.tipo_frota,
    ADD COLUMN tara_kg            numeric(12,2),
    ADD COLUMN numero_patrimonio  varchar(20);
