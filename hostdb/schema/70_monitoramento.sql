-- Trip monitoring: the integration console (one API row per monitoring service with its credentials
-- and cached token, one resource row per named call with its URL), the call log, and the columns of
-- the company parameters, load manifests, orders, vehicles and employees that the monitoring calls
-- read and write. Kept apart from the per-schema files so that the monitoring work merges on its own.

CREATE TABLE norva_mat.integracao_api (
    id_integracao_api  bigint        NOT NULL PRIMARY KEY,
    nome               varchar(100)  NOT NULL,
    dominio            varchar(100),
    usuario            varchar(100),
    senha              varchar(200),
    token              text,
    -- Trafegus: the application code it assigned to this installation (header X-App-Trafegus).
    codigo_aplicacao   varchar(10)
);

-- STORED_PROCEDURE holds the call's full URL, placeholders such as ":idRoute" included.
-- PONTEIRO_INTEGRACAO is the server time of the resource's last logged call, 'dd/mm/yyyy hh24:mi:ss'.
CREATE TABLE norva_mat.integracao_recurso (
    id_integracao_recurso  bigint         NOT NULL PRIMARY KEY,
    id_integracao_api      bigint         NOT NULL REFERENCES norva_mat.integracao_api,
    nome_recurso           varchar(100)   NOT NULL,
    stored_procedure       varchar(1000),
    ponteiro_integracao    varchar(19),
    frequencia             integer
);
-- Calls are looked up by name without regard to case: one row per name and API.
CREATE UNIQUE INDEX integracao_recurso_nome_uk ON norva_mat.integracao_recurso (id_integracao_api, UPPER(nome_recurso));

CREATE TABLE norva_mat.integracao_log (
    id_integracao_log      bigint       NOT NULL PRIMARY KEY,
    id_integracao_recurso  bigint       NOT NULL REFERENCES norva_mat.integracao_recurso,
    timestamp_log          varchar(19)  NOT NULL,
    identificador          text,
    chave                  text,
    situacao               varchar(60)  NOT NULL,
    json_envio             text,
    json_retorno           text,
    mensagem_retorno       text,
    resolve_integracao     integer      NOT NULL
);
CREATE INDEX integracao_log_recurso_ix ON norva_mat.integracao_log (id_integracao_recurso);

-- Which API each monitoring layout of the company calls, and its codes at the services.
ALTER TABLE norva_ven.parametros
    ADD COLUMN id_api_carga_pathfind  bigint REFERENCES norva_mat.integracao_api,
    ADD COLUMN id_api_carga_trafegus  bigint REFERENCES norva_mat.integracao_api,
    ADD COLUMN id_api_ravex           bigint REFERENCES norva_mat.integracao_api,
    ADD COLUMN codigo_pgr_padrao      varchar(20),
    ADD COLUMN id_empresa_ravex       varchar(50),
    ADD COLUMN id_embarcador_ravex    varchar(50);

-- STATUS_MONITORAMENTO (null read as 0): PathFind 0 not sent, 1 load confirmed, 2 release requested,
-- 3 released; Trafegus 0 not sent, 1 trip inserted, 2 made effective, 3 cancelled.
ALTER TABLE norva_ven.romaneio
    ADD COLUMN status_monitoramento     integer,
    ADD COLUMN id_viagem_trafegus       varchar(50),
    ADD COLUMN id_viagem_monitoramento  varchar(50);

-- The crew of a manifest, as the trip is reported to the monitoring service: the driver and up to two
-- delivery helpers, all employees.
ALTER TABLE norva_ven.romaneio
    ADD COLUMN codigo_motorista  bigint REFERENCES norva_rh.funcionario,
    ADD COLUMN codigo_ajudante1  bigint REFERENCES norva_rh.funcionario,
    ADD COLUMN codigo_ajudante2  bigint REFERENCES norva_rh.funcionario;

ALTER TABLE norva_ven.pedido
    ADD COLUMN id_entrega_monitoramento  varchar(50);

ALTER TABLE norva_fro.equipamento
    ADD COLUMN id_integracao_trafegus  varchar(50);

-- Wheel type of a vehicle: 00 trailer, 01 truck, 02 "toco", 03 tractor, 04 cargo utility,
-- 05 passenger utility.
ALTER TABLE norva_fro.equipamento
    ADD COLUMN tipo_rodado  varchar(2);

-- A driver's or a delivery helper's code at Trafegus.
ALTER TABLE norva_rh.funcionario
    ADD COLUMN id_motorista_trafegus  varchar(50);
