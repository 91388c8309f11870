-- Invoicing as the trip-monitoring protocols read it (Parts 4.3 and 4.8): the outgoing invoices of the
-- load manifests and their returns, the authorised electronic invoices with their items, the CT-e of
-- the trips and their links to manifests, orders and invoices; the columns of companies, manifests and
-- the integration console those protocols need. Kept apart so that the work merges on its own; the
-- columns on shared tables are added only when missing.

-- The company's address as Trafegus receives it as the trip's origin (ENDERECO, CIDADE, UF exist).
ALTER TABLE norva_fis.empresa
    ADD COLUMN IF NOT EXISTS numero  varchar(10),
    ADD COLUMN IF NOT EXISTS bairro  varchar(60),
    ADD COLUMN IF NOT EXISTS cep     varchar(10);

-- SITUACAO 'C'/'c' marks a cancelled manifest; TRANSBORDO_CARGA 1 a transshipment, never a trip of its own.
ALTER TABLE norva_ven.romaneio
    ADD COLUMN IF NOT EXISTS situacao          varchar(1),
    ADD COLUMN IF NOT EXISTS transbordo_carga  integer;

-- Trafegus settings of the API row: the route code and description of every trip (the fixed values
-- the designed module sent are the defaults). The application code of the header X-App-Trafegus is
-- CODIGO_APLICACAO.
ALTER TABLE norva_mat.integracao_api
    ADD COLUMN IF NOT EXISTS rota_codigo     varchar(20)  DEFAULT '3901',
    ADD COLUMN IF NOT EXISTS rota_descricao  varchar(100) DEFAULT 'Teste Rota';

-- Outgoing invoices (fiscal side of a sale): one per order of a manifest, with the origin and the
-- destination state, totals and volumes. Like the orders' SEQUENCIAL_ROMANEIO, the manifest named here
-- and by CTE_VIAGEM carries no foreign key: undoing a route deletes its manifests.
CREATE TABLE norva_mat.nota_saida (
    sequencial_nota_saida  bigint        NOT NULL PRIMARY KEY,
    codigo_empresa         bigint        NOT NULL REFERENCES norva_fis.empresa,
    sequencial_romaneio    bigint,
    sequencial_pedido      bigint        REFERENCES norva_ven.pedido,
    codigo_cliente         bigint        REFERENCES norva_fin.cliente,
    numero_nota            bigint        NOT NULL,
    serie                  varchar(3)    NOT NULL,
    data_emissao           timestamp(0) without time zone,
    uf                     varchar(2),
    uf_dest                varchar(2),
    peso_bruto             numeric(15,4),
    peso_liquido           numeric(15,4),
    valor_total            numeric(15,2),
    quantidade_volumes     numeric(15,4)
);
CREATE INDEX nota_saida_romaneio_ix ON norva_mat.nota_saida (sequencial_romaneio);
CREATE INDEX nota_saida_pedido_ix ON norva_mat.nota_saida (sequencial_pedido);

-- Returns of outgoing invoices: a manifest with a returned invoice is no invoiced trip.
CREATE TABLE norva_mat.nota_devolucao (
    sequencial_nota_devolucao  bigint        NOT NULL PRIMARY KEY,
    sequencial_nota_saida      bigint        NOT NULL REFERENCES norva_mat.nota_saida,
    data_devolucao             timestamp(0) without time zone,
    valor_total                numeric(15,2)
);
CREATE INDEX nota_devolucao_saida_ix ON norva_mat.nota_devolucao (sequencial_nota_saida);

-- Electronic invoices (NF-e) of outgoing invoices; SITUACAO 'A' authorised. ID_INTEGRACAO_MONITORAMENTO
-- is the invoice's id at Ravex.
CREATE TABLE norva_nfe.nota_fiscal (
    id_nota_fiscal               bigint        NOT NULL PRIMARY KEY,
    sequencial_nota_saida        bigint        NOT NULL REFERENCES norva_mat.nota_saida,
    codigo_empresa               bigint        NOT NULL REFERENCES norva_fis.empresa,
    numero                       bigint        NOT NULL,
    serie                        varchar(3)    NOT NULL,
    chave_acesso                 varchar(44),
    situacao                     varchar(1)    NOT NULL,
    valor_total                  numeric(15,2),
    id_integracao_monitoramento  varchar(50)
);
CREATE INDEX nota_fiscal_saida_ix ON norva_nfe.nota_fiscal (sequencial_nota_saida);

CREATE TABLE norva_nfe.item_nota (
    id_item_nota                 bigint        NOT NULL PRIMARY KEY,
    id_nota_fiscal               bigint        NOT NULL REFERENCES norva_nfe.nota_fiscal,
    sequencial_produto           bigint        REFERENCES norva_ven.produto,
    descricao                    varchar(120),
    unidade                      varchar(6),
    valor_unitario               numeric(15,4),
    quantidade                   numeric(15,4),
    quantidade_volumes           numeric(15,4),
    id_integracao_monitoramento  varchar(50)
);
CREATE INDEX item_nota_nota_ix ON norva_nfe.item_nota (id_nota_fiscal);

-- Transport documents (CT-e); SITUACAO 'A' authorised. A CT-e covers trips (CTE_VIAGEM) and, within
-- each, orders with their outgoing invoices (CTE_VIAGEM_PEDIDO).
CREATE TABLE norva_fis.cte (
    id_cte                          bigint        NOT NULL PRIMARY KEY,
    codigo_empresa                  bigint        NOT NULL REFERENCES norva_fis.empresa,
    numero_documento                bigint        NOT NULL,
    serie                           varchar(3),
    chave_acesso                    varchar(44),
    data_emissao                    timestamp(0) without time zone,
    valor_prestacao_servico_total   numeric(15,2),
    situacao                        varchar(1)    NOT NULL
);

CREATE TABLE norva_fis.cte_viagem (
    id_cte_viagem        bigint  NOT NULL PRIMARY KEY,
    id_cte               bigint  NOT NULL REFERENCES norva_fis.cte,
    sequencial_romaneio  bigint  NOT NULL
);
CREATE INDEX cte_viagem_romaneio_ix ON norva_fis.cte_viagem (sequencial_romaneio);

CREATE TABLE norva_fis.cte_viagem_pedido (
    id_cte_viagem_pedido   bigint  NOT NULL PRIMARY KEY,
    id_cte_viagem          bigint  NOT NULL REFERENCES norva_fis.cte_viagem,
    sequencial_pedido      bigint  REFERENCES norva_ven.pedido,
    sequencial_nota_saida  bigint  NOT NULL REFERENCES norva_mat.nota_saida
);
CREATE INDEX cte_viagem_pedido_saida_ix ON norva_fis.cte_viagem_pedido (sequencial_nota_saida);
